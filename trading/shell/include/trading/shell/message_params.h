// The one way the trading client's windows pack a pointer into a message parameter and take it
// back out.
#pragma once

#include <cstdint>

#include "ui/types.h"

namespace trading::shell {

template <class T>
ui::LPARAM PtrParam(T* p) {
    return static_cast<ui::LPARAM>(reinterpret_cast<std::uintptr_t>(p));
}

template <class T>
T* ParamPtr(ui::LPARAM value) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value));
}

template <class T>
T* ParamPtr(ui::WPARAM value) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value));
}

}  // namespace trading::shell
