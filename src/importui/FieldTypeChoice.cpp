// The seven field types a new table offers, in the order the lists show them.
#include "importui/FieldTypeChoice.h"

#include "pdb/format/FieldTypes.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace importui {

QComboBox* NewFieldTypeChoice() {
    static constexpr quint8 kTypes[] = {pdb::ftString, pdb::ftDate, pdb::ftByte,  pdb::ftBoolean,
                                        pdb::ftInt,    pdb::ftLong, pdb::ftSingle};
    auto* choice = new QComboBox;
    for (quint8 type : kTypes)
        choice->addItem(pdb::TypeName(type), int(type));
    choice->view()->setAccessibleName(QStringLiteral("Field types")); // the open list
    return choice;
}

} // namespace importui
