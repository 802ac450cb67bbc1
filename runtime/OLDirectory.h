// TDirectory lives with the other file helpers.
#pragma once

#include "runtime/OLFile.h"
