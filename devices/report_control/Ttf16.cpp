// The report control registers itself: 0 (S_OK) when the registration file beside it does not
// say it fails ("TTF16.fail" in the library's folder makes it answer E_FAIL).
#include <cstdio>
#include <cstdlib>

#define TTF16_EXPORT extern "C" __attribute__((visibility("default")))

TTF16_EXPORT long DllRegisterServer()
{
    if (std::FILE* f = std::fopen("TTF16.fail", "r")) {
        std::fclose(f);
        return static_cast<long>(0x80004005L);
    }
    return 0;
}
