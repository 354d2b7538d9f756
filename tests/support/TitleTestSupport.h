// The title tests' names for shared pieces: a private working folder per
// test, small file helpers and the error trail.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FreshTrail.h"
#include "ScratchFolder.h"
#include "core/Globals.h"
#include "core/Input.h"

namespace titletest {

namespace fs = std::filesystem;

using gametest::ReadTrail;
using testsupport::ReadFile;
using testsupport::ScratchFolder;
using testsupport::WriteFile;

} // namespace titletest
