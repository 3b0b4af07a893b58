#pragma once

#include <platform/AnonymousFile.h>
#include <platform/CMutex.h>
#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/Console.h>
#include <platform/File.h>
#include <platform/LeadingNumber.h>
#include <platform/LocalTime.h>
#include <platform/Memory.h>
#include <platform/MessageBox.h>
#include <platform/Module.h>
#include <platform/Process.h>
#include <platform/Profile.h>
#include <platform/Utf8.h>
#include <platform/WindowsArgument.h>
