/* Stand-ins for MSVC's cl.exe (TOOL 1), lib.exe (TOOL 2) and vswhere.exe
   (TOOL 3), built with mingw-w64 and run under Wine by scripts/build-matrix.
   Each appends how it was run to C:\standin.log in UTF-8: its own path,
   INCLUDE, PATH and its command line, then writes a placeholder output. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static void put_utf8(FILE *out, const wchar_t *text) {
    char buf[32768];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, NULL, NULL);
    if (n > 0) fputs(buf, out);
}

static void record(void) {
    wchar_t self[MAX_PATH];
    const wchar_t *include = _wgetenv(L"INCLUDE");
    const wchar_t *path = _wgetenv(L"PATH");
    FILE *log = fopen("C:\\standin.log", "ab");
    if (!log) exit(3);
    GetModuleFileNameW(NULL, self, MAX_PATH);
    put_utf8(log, self);
    fputs("|", log);
    put_utf8(log, include ? include : L"(unset)");
    fputs("|", log);
    put_utf8(log, path ? path : L"(unset)");
    fputs("|", log);
    put_utf8(log, GetCommandLineW());
    fputs("\n", log);
    fclose(log);
}

int main(void) {
    int argc;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    record();
#if TOOL == 1 /* cl: /Tp<source> /Fo<object> */
    const wchar_t *source = NULL, *object = NULL;
    for (int i = 1; i < argc; ++i) {
        if (!wcsncmp(argv[i], L"/Tp", 3)) source = argv[i] + 3;
        if (!wcsncmp(argv[i], L"/Fo", 3)) object = argv[i] + 3;
    }
    if (!source || !object) return 2;
    FILE *out = _wfopen(object, L"wb");
    if (!out) return 4;
    fputs("object of ", out);
    put_utf8(out, source);
    fputs("\n", out);
    return fclose(out) ? 4 : 0;
#elif TOOL == 2 /* lib: /OUT:<library> objects..., the objects' text */
    FILE *out = NULL;
    for (int i = 1; i < argc; ++i)
        if (!wcsncmp(argv[i], L"/OUT:", 5)) out = _wfopen(argv[i] + 5, L"wb");
    if (!out) return 4;
    for (int i = 1; i < argc; ++i) {
        char buf[4096];
        size_t n;
        FILE *in;
        if (argv[i][0] == L'/') continue;
        in = _wfopen(argv[i], L"rb");
        if (!in) return 5;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
        fclose(in);
    }
    return fclose(out) ? 4 : 0;
#else /* vswhere: prints vswhere.txt beside it (UTF-8) as is with -utf8 */
    wchar_t path[MAX_PATH];
    unsigned char text[1024];
    int utf8 = 0;
    size_t n;
    FILE *in;
    for (int i = 1; i < argc; ++i) utf8 |= !wcscmp(argv[i], L"-utf8");
    GetModuleFileNameW(NULL, path, MAX_PATH);
    wcscpy(wcsrchr(path, L'\\') + 1, L"vswhere.txt");
    in = _wfopen(path, L"rb");
    if (!in) return 0; /* no installation */
    n = fread(text, 1, sizeof text, in);
    fclose(in);
    _setmode(_fileno(stdout), _O_BINARY); /* the bytes as they are */
    for (size_t i = 0; i < n; ++i) {
        /* Without -utf8 vswhere writes the console's code page: a two-byte
           UTF-8 letter of Latin-1 as its one byte there. */
        if (!utf8 && text[i] == 0xc3 && i + 1 < n) {
            putchar(text[++i] + 0x40);
            continue;
        }
        putchar(text[i]);
    }
    return 0;
#endif
}
