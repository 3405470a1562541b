// The table design window: its controls and keys, the field list kept beside the changes, and
// the small window that asks for a field's name and type.
#include "explorer/frmDiseno.h"

#include "pdb/DbSession.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/FocusKeeper.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowKeys.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

using platform::twips::ToPixels;

namespace {

QString Quoted(const QString& xName) {
    return QLatin1Char('"') + xName + QLatin1Char('"');
}

} // namespace

// Both xName and xType work in two directions: they fill the controls at the start and receive the
// answer at the end. Only OK writes them; after Cancel the caller's values are untouched and the
// result is false. A control the caller does not ask about is still shown, but disabled. The name
// comes back exactly as typed, so a caller that needs it filled or unique has to check it.
bool frmDiseno::AskFieldFor(const QString& xTitle, QString& xName, quint8& xType, bool xAskName, bool xAskType) {
    // Declared ahead of the dialog, so it is destroyed after the dialog has gone.
    const platform::FocusKeeper focus;
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("frmCampo"));
    ask.setWindowTitle(xTitle);
    ask.setMinimumWidth(ToPixels(4800, 0).width()); // room for the caption and a long name
    auto* name = new QLineEdit(xName, &ask);
    name->setObjectName(QStringLiteral("txtNombre"));
    name->setEnabled(xAskName);
    auto* type = new QComboBox(&ask);
    type->setObjectName(QStringLiteral("cboTipo"));
    // Each entry carries its type code as item data, so the choice is read back by code and not by
    // its place in the list. The loop relies on the codes from ftString to ftDouble being
    // consecutive.
    for (quint8 t = pdb::ftString; t <= pdb::ftDouble; ++t)
        type->addItem(pdb::TypeName(t), t);
    // A code that is not in the list makes findData return -1, which leaves the box with no
    // choice; accepting it in that state would store 0 in xType.
    type->setCurrentIndex(type->findData(xType));
    type->setEnabled(xAskType);
    auto* form = new QFormLayout(&ask);
    // addRow ties the label to the control as its buddy, which is what makes the Alt letter in the
    // caption work.
    form->addRow(QStringLiteral("&Name:"), name);
    form->addRow(QStringLiteral("&Type:"), type);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    (xAskName ? static_cast<QWidget*>(name) : type)->setFocus();
    name->selectAll();
    if (ask.exec() != QDialog::Accepted)
        return false;
    xName = name->text();
    xType = quint8(type->currentData().toUInt());
    return true;
}

// The controls come first because the list's shortcuts are attached to lvwCampos. The window has
// no fields to show until Parametros succeeds.
frmDiseno::frmDiseno(QWidget* xParent) : QDialog(xParent) {
    setObjectName(QStringLiteral("frmDiseno"));
    setWindowTitle(QStringLiteral("Table Design"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(ToPixels(7440, 5400));
    BuildControls();
    InstallKeys();
}

frmDiseno::~frmDiseno() = default;

void frmDiseno::BuildControls() {
    lblCampos = new QLabel(QStringLiteral("&Fields:"), this);
    lblCampos->setGeometry(ToPixels(120, 120, 5160, 255));
    lvwCampos = new QTreeWidget(this);
    lvwCampos->setObjectName(QStringLiteral("lvwCampos"));
    lvwCampos->setGeometry(ToPixels(120, 390, 5160, 3000));
    lvwCampos->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Change")});
    lvwCampos->setRootIsDecorated(false);
    lvwCampos->setUniformRowHeights(true);
    lvwCampos->setAllColumnsShowFocus(true);
    lvwCampos->header()->setStretchLastSection(true);
    lvwCampos->setColumnWidth(0, ToPixels(1800, 0).width());
    lvwCampos->setColumnWidth(1, ToPixels(1000, 0).width());
    lblCampos->setBuddy(lvwCampos);

    const auto makeButton = [this](const char16_t* xName, const QString& xCaption, int xTop) {
        auto* button = new QPushButton(xCaption, this);
        button->setObjectName(QString::fromUtf16(xName));
        // In a dialog a push button is auto-default unless told otherwise and would take Enter for
        // itself; here Enter belongs to Apply, through InstallKeys.
        button->setAutoDefault(false);
        // The side column starts at 5400 and is 1920 wide, so it ends at 7320, leaving 120 of the
        // window's 7440 twips as margin. The list ends at 5280, which gives the same gap between
        // the two.
        button->setGeometry(ToPixels(5400, xTop, 1920, 375));
        return button;
    };
    cmdAgregar = makeButton(u"cmdAgregar", QStringLiteral("&Add\u2026"), 390);
    cmdRenombrar = makeButton(u"cmdRenombrar", QStringLiteral("Re&name\u2026"), 825);
    cmdTipo = makeButton(u"cmdTipo", QStringLiteral("Change &Type\u2026"), 1260);
    cmdQuitar = makeButton(u"cmdQuitar", QStringLiteral("&Remove"), 1695);
    cmdSubir = makeButton(u"cmdSubir", QStringLiteral("Move &Up"), 2250);
    cmdBajar = makeButton(u"cmdBajar", QStringLiteral("Move &Down"), 2685);
    cmdAgregar->setToolTip(QStringLiteral("Add a field below the selected one (Insert)"));
    cmdRenombrar->setToolTip(QStringLiteral("Rename the selected field (F2)"));
    cmdTipo->setToolTip(QStringLiteral("Change the selected field's type"));
    cmdQuitar->setToolTip(QStringLiteral("Remove the selected field and its values (Delete)"));
    cmdSubir->setToolTip(QStringLiteral("Move the selected field up (Ctrl+Up)"));
    cmdBajar->setToolTip(QStringLiteral("Move the selected field down (Ctrl+Down)"));

    lblConversion = new QLabel(QStringLiteral("&Values that do not convert:"), this);
    lblConversion->setGeometry(ToPixels(120, 3510, 7200, 255));
    txtConversion = new QPlainTextEdit(this);
    txtConversion->setObjectName(QStringLiteral("txtConversion"));
    txtConversion->setReadOnly(true);
    txtConversion->setTabChangesFocus(true);
    txtConversion->setGeometry(ToPixels(120, 3780, 7200, 1020));
    lblConversion->setBuddy(txtConversion);

    cmdAplicar = makeButton(u"cmdAplicar", QStringLiteral("A&pply"), 4920);
    // Replaces the side column place that makeButton gave. Apply ends at 4440 + 1380 = 5820 and
    // Cancel runs from 5940 to 7320, in line with the column above.
    cmdAplicar->setGeometry(ToPixels(4440, 4920, 1380, 375));
    cmdAplicar->setToolTip(QStringLiteral("Write the changes to the file (Enter)"));
    cmdCancelar = makeButton(u"cmdCancelar", QStringLiteral("Cancel"), 4920);
    cmdCancelar->setGeometry(ToPixels(5940, 4920, 1380, 375));
    cmdCancelar->setToolTip(QStringLiteral("Close without changing the file (Escape)"));

    connect(cmdAgregar, &QPushButton::clicked, this, &frmDiseno::AddField);
    connect(cmdRenombrar, &QPushButton::clicked, this, &frmDiseno::RenameField);
    connect(cmdTipo, &QPushButton::clicked, this, &frmDiseno::RetypeField);
    connect(cmdQuitar, &QPushButton::clicked, this, &frmDiseno::RemoveField);
    // The argument is the step in rows: -1 moves the field up, 1 moves it down.
    connect(cmdSubir, &QPushButton::clicked, this, [this] { MoveField(-1); });
    connect(cmdBajar, &QPushButton::clicked, this, [this] { MoveField(1); });
    connect(cmdAplicar, &QPushButton::clicked, this, &frmDiseno::ApplyChanges);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvwCampos, &QTreeWidget::itemDoubleClicked, this, &frmDiseno::RenameField);
    // Connected after the buttons exist, because EnableCommands uses them as soon as the current
    // row changes.
    connect(lvwCampos, &QTreeWidget::currentItemChanged, this, &frmDiseno::EnableCommands);

    // Tab goes as the eye reads: the list, the buttons beside it, the values, Apply and Cancel.
    setTabOrder(lvwCampos, cmdAgregar);
    // Each call puts its second control right after its first, so the pairs form a chain and must
    // run in this order. A new control has to be linked on both sides.
    setTabOrder(cmdAgregar, cmdRenombrar);
    setTabOrder(cmdRenombrar, cmdTipo);
    setTabOrder(cmdTipo, cmdQuitar);
    setTabOrder(cmdQuitar, cmdSubir);
    setTabOrder(cmdSubir, cmdBajar);
    setTabOrder(cmdBajar, txtConversion);
    setTabOrder(txtConversion, cmdAplicar);
    setTabOrder(cmdAplicar, cmdCancelar);
}

// Two layers of keys: the window's pair applies or rejects, while the list's keys run the same
// methods as the buttons. Shortcuts and double clicks do not look at whether a button is enabled,
// so a command can be called with no current row, or for a move past either end.
void frmDiseno::InstallKeys() {
    auto* keys = new platform::WindowKeys(
        this, [this] { ApplyChanges(); }, [this] { reject(); });
    keys->Install();
    // The list's own keys: each acts on the selected field.
    const auto listKey = [this](const QKeySequence& xKey, auto xCommand) {
        auto* shortcut = new QShortcut(xKey, lvwCampos);
        // Fires only while the list itself has the focus, so Delete or Ctrl+Up pressed in the
        // conversion text does not touch the fields.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, xCommand);
    };
    listKey(QKeySequence(Qt::Key_Insert), [this] { AddField(); });
    listKey(QKeySequence(Qt::Key_F2), [this] { RenameField(); });
    listKey(QKeySequence(Qt::Key_Delete), [this] { RemoveField(); });
    listKey(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveField(-1); });
    listKey(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveField(1); });
}

// Loads the table into memory and lets go of the file, so editing works on fields_ alone. On
// false, the path is already replaced but the fields and the list are as they were.
bool frmDiseno::Parametros(const QString& xPDB) {
    pdb_ = xPDB;
    modDB::DbSession session;
    if (!session.Open(xPDB))
        return false;
    version_ = modDB::FileVersion();
    // Read below after the session is released, so it must not depend on the open database.
    table_ = modDB::CopyTable();
    session.Release(); // reading changes nothing
    fields_.clear();
    // Every field starts with its current and original values equal, which shows as no change. The
    // originals stay beside the edits for ShowFields to compare.
    for (const pdb::PdbField& f : table_->fields)
        fields_.push_back({f.name, f.type, f.name, f.type});
    setWindowTitle(QStringLiteral("Table Design - %1").arg(QFileInfo(xPDB).fileName()));
    ShowFields(0);
    ShowConversion();
    return true;
}

// Rows stand in the same order as fields_, so the result is also an index into it; -1 means there
// is no current row.
int frmDiseno::CurrentRow() const {
    QTreeWidgetItem* item = lvwCampos->currentItem();
    return item ? lvwCampos->indexOfTopLevelItem(item) : -1;
}

// Rebuilds the whole list from fields_. Clearing loses the current row, so the caller says which
// one to select afterwards.
void frmDiseno::ShowFields(int xCurrent) {
    lvwCampos->clear();
    for (const Field& f : fields_) {
        // An empty original name marks an added field, which reads "new" whatever its type. A
        // field renamed from Code and changed from String to Double reads: was "Code", String to
        // Double.
        QStringList change;
        if (f.original.isEmpty()) {
            change << QStringLiteral("new");
        } else {
            if (f.name != f.original)
                change << QStringLiteral("was %1").arg(Quoted(f.original));
            if (f.type != f.originalType)
                change << QStringLiteral("%1 to %2").arg(pdb::TypeName(f.originalType), pdb::TypeName(f.type));
        }
        // The list given as parent appends the row and owns it; the next clear() deletes it.
        new QTreeWidgetItem(lvwCampos, {f.name, pdb::TypeName(f.type), change.join(QStringLiteral(", "))});
    }
    if (!fields_.empty()) {
        // Clamped to the rows there are: with three fields, 5 selects row 2 and -1 selects row 0.
        // The check for an empty list must stay around it, since the upper bound would then be -1.
        QTreeWidgetItem* current = lvwCampos->topLevelItem(qBound(0, xCurrent, int(fields_.size()) - 1));
        lvwCampos->setCurrentItem(current);
        lvwCampos->scrollToItem(current);
    }
    // Needed for an empty list, where no row becomes current and nothing else would turn the
    // buttons off.
    EnableCommands();
}

void frmDiseno::EnableCommands() {
    const int row = CurrentRow();
    const bool any = row >= 0;
    for (QPushButton* button : {cmdRenombrar, cmdTipo, cmdQuitar})
        button->setEnabled(any);
    cmdSubir->setEnabled(row > 0);
    // The test for a current row matters here: with -1, row + 1 is 0 and would pass for any list
    // with fields. With three fields, row 1 can move down and row 2 cannot.
    cmdBajar->setEnabled(any && row + 1 < int(fields_.size()));
}

void frmDiseno::Warn(const QString& xText) {
    // Stays alive until the message box has been answered.
    const platform::FocusKeeper focus;
    platform::MsgBox(xText, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}
