# The hardening flags Debian builds its packages with (dpkg-buildflags with hardening=+all):
# stack protector, checked string and memory calls, format checks, a position-independent
# program, and relocations read-only and bound at start-up. The package build turns it on; the
# test build keeps its sanitizers instead (the checked calls get in AddressSanitizer's way).
option(ZEP_HARDEN "Build with the Debian hardening flags (the package build does)" OFF)

if(ZEP_HARDEN)
  if(ZEP_SANITIZE OR ZEP_FUZZ)
    message(FATAL_ERROR "ZEP_HARDEN is for the package build; it does not go with ZEP_SANITIZE "
                        "or ZEP_FUZZ")
  endif()
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # -U first: a compiler that defines its own level would otherwise warn of the redefinition.
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
