// The tool's name for the delimited-text reader of the import library.
#pragma once

#include "import/DelimitedReader.h"

namespace pdbtool {
using textimport::DelimitedReader;
}
