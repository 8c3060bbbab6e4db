// Whether this build runs under AddressSanitizer, whose allocator answers a
// huge or address-space-limited allocation with its own report instead of
// the failure the program would see.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#endif
