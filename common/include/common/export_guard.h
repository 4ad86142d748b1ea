// The C entry points of the suite's shared libraries let no exception out to their host: each
// runs its work through GuardExport, which answers `failed` for an exception.
#pragma once

template <typename F>
auto GuardExport(F f, decltype(f()) failed) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return failed;
    }
}
