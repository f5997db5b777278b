/* Stand-ins for MSVC's cl.exe (TOOL 1), lib.exe (TOOL 2) and vswhere.exe
   (TOOL 3), built with mingw-w64 and run under Wine by scripts/build-matrix,
   and a jobserver (TOOL 4) that runs a command as cargo runs a build
   script. Each tool appends how it was run to C:\standin.log in UTF-8: its
   own path, INCLUDE, PATH, its command line and the ANSI code page, then
   writes a placeholder output. cl reads its source and the files it
   includes by name in quotes as cl does: in the ANSI code page, unless the
   source starts with a byte order mark or /utf-8 is given. Like cl, it
   prints the source's name and its errors on stdout, not stderr. */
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
    fprintf(log, "|acp=%u\n", GetACP());
    fclose(log);
}

#if TOOL == 1
/* Whether `name` opens in `dir`. */
static int opens_in(const wchar_t *dir, size_t dir_len, const wchar_t *name) {
    wchar_t path[4096];
    FILE *f;
    if (dir_len + wcslen(name) + 2 > 4096) return 0;
    wcsncpy(path, dir, dir_len);
    path[dir_len] = L'\\';
    wcscpy(path + dir_len + 1, name);
    f = _wfopen(path, L"rb");
    if (f) fclose(f);
    return f != NULL;
}

/* Whether every file `source` includes in quotes opens: beside it, in a /I
   folder, or in an INCLUDE folder. The names are decoded as cl decodes the
   source. A name that is found nowhere is reported as cl reports it. */
static int includes_found(const wchar_t *source, int argc, wchar_t **argv, int utf8) {
    static char text[1 << 20];
    FILE *in = _wfopen(source, L"rb");
    size_t n;
    char *line;
    unsigned cp;
    const wchar_t *slash;
    const wchar_t *include = _wgetenv(L"INCLUDE");
    if (!in) return 0;
    n = fread(text, 1, sizeof text - 1, in);
    fclose(in);
    text[n] = 0;
    cp = utf8 || !strncmp(text, "\xef\xbb\xbf", 3) ? CP_UTF8 : CP_ACP;
    slash = wcsrchr(source, L'\\');
    for (line = strtok(text, "\r\n"); line; line = strtok(NULL, "\r\n")) {
        wchar_t name[1024];
        char *end;
        int found = 0;
        if (strncmp(line, "#include \"", 10)) continue;
        end = strchr(line + 10, '"');
        if (!end) return 0;
        *end = 0;
        if (!MultiByteToWideChar(cp, 0, line + 10, -1, name, 1024)) return 0;
        for (wchar_t *c = name; *c; ++c)
            if (*c == L'/') *c = L'\\';
        if (name[0] == L'\\' || (name[0] && name[1] == L':')) {
            FILE *f = _wfopen(name, L"rb"); /* an absolute name */
            if (f) fclose(f);
            found = f != NULL;
        }
        if (!found && slash) found = opens_in(source, slash - source, name);
        for (int i = 1; !found && i < argc; ++i)
            if (!wcsncmp(argv[i], L"/I", 2)) found = opens_in(argv[i] + 2, wcslen(argv[i] + 2), name);
        for (const wchar_t *d = include; !found && d && *d;) {
            const wchar_t *semi = wcschr(d, L';');
            size_t len = semi ? (size_t)(semi - d) : wcslen(d);
            found = opens_in(d, len, name);
            d += len + (semi ? 1 : 0);
        }
        if (!found) {
            fputs("fatal error C1083: Cannot open include file: '", stdout);
            put_utf8(stdout, name);
            fputs("': No such file or directory\n", stdout);
            return 0;
        }
    }
    return 1;
}
#endif

int main(void) {
    int argc;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    record();
#if TOOL == 1 /* cl: /Tp<source> /Fo<object> /I<folder>... [/utf-8] */
    const wchar_t *source = NULL, *object = NULL;
    int utf8 = 0;
    for (int i = 1; i < argc; ++i) {
        if (!wcsncmp(argv[i], L"/Tp", 3)) source = argv[i] + 3;
        if (!wcsncmp(argv[i], L"/Fo", 3)) object = argv[i] + 3;
        if (!wcscmp(argv[i], L"/utf-8")) utf8 = 1;
    }
    if (!source) return 2;
    const wchar_t *base = wcsrchr(source, L'\\'); /* cl names each source it compiles */
    put_utf8(stdout, base ? base + 1 : source);
    fputs("\n", stdout);
    if (!includes_found(source, argc, argv, utf8)) return 2;
    if (!object) return 0; /* /Zs: the check only */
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
#elif TOOL == 4 /* jobserver <tokens> <command line>: a semaphore of that many */
    wchar_t name[64], auth[96];
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi;
    DWORD code = 1;
    LONG before = -1;
    int tokens = argc > 2 ? _wtoi(argv[1]) : 0;
    const wchar_t *rest = wcsstr(GetCommandLineW(), argv[2]);
    HANDLE sem;
    if (tokens < 1 || !rest) return 2;
    swprintf(name, 64, L"telvane_matrix_jobserver_%lu", GetCurrentProcessId());
    sem = CreateSemaphoreW(NULL, tokens, tokens, name);
    if (!sem) return 3;
    /* The job run holds one token, as a build script under cargo does. */
    if (WaitForSingleObject(sem, 0) != WAIT_OBJECT_0) return 3;
    swprintf(auth, 96, L"-j --jobserver-auth=%ls", name);
    SetEnvironmentVariableW(L"CARGO_MAKEFLAGS", auth);
    if (!CreateProcessW(NULL, (wchar_t *)rest, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return 4;
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    /* Every token the job took is back: one more fits, and no more. */
    ReleaseSemaphore(sem, 1, &before);
    fprintf(stderr, "jobserver: %ld of %d tokens free after the run\n", before, tokens - 1);
    return code ? (int)code : before == tokens - 1 ? 0 : 5;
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
