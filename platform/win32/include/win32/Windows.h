// Everything of the Win32 stand-in.
#pragma once

#include "win32/MessageBox.h"
#include "win32/Resource.h"
#include "win32/System.h"
#include "win32/Text.h"
#include "win32/Thread.h"
#include "win32/Types.h"
