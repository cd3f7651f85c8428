// The report control registers itself: 0 (S_OK) when the registration file beside it does not
// say it fails ("TTF16.fail" in the library's folder makes it answer E_FAIL).
#include <cstdint>
#include <cstdio>

#define TTF16_EXPORT extern "C" __attribute__((visibility("default")))

// HRESULT is a 32-bit signed value: failures are negative.
TTF16_EXPORT std::int32_t DllRegisterServer()
{
    if (std::FILE* f = std::fopen("TTF16.fail", "r")) {
        std::fclose(f);
        return static_cast<std::int32_t>(0x80004005u);
    }
    return 0;
}
