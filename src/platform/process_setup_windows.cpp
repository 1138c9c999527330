#include "platform/process_setup.h"
#include "platform/descriptors.h"
#include "platform/wide_text.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

std::vector<std::string> utf8_args;
std::vector<char *> utf8_argv;

// The C library's argv is in the ANSI code page, which loses every
// character outside it; the wide command line keeps them.
void take_wide_arguments(int &argc, char **&argv)
{
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide) return;
    utf8_args.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) utf8_args.push_back(utf8_text(wide[i]));
    LocalFree(wide);
    for (std::string &a : utf8_args) utf8_argv.push_back(&a[0]);
    utf8_argv.push_back(nullptr);
    argc = n;
    argv = utf8_argv.data();
}

} // namespace

// The C library's streams (temporary files among them) are limited to 512
// at first; 8192 is the most it takes.
const int most_streams = 8192;

void setup_process(int &argc, char **&argv)
{
    _setmaxstdio(most_streams);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    take_wide_arguments(argc, argv);
}

bool error_terminal_takes_escapes()
{
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // A character device that is no console (NUL) has no mode: nothing
    // drawn there could be seen.
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    return SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

size_t open_file_limit()
{
    int streams = _getmaxstdio();
    return streams > 0 ? static_cast<size_t>(streams) : 512;
}
