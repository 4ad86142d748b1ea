// The quotation client's binding of the formula library (libZelcor.so): loaded by name on first
// use, its seven entries looked up once. Every wrapper answers 0 and does nothing while its entry
// is missing, so that the client runs the same without the library.
#pragma once

#include <cstdint>
#include <string>

#include "ui/types.h"

class CExpression;
struct OpenExpressParam;

namespace shell {

// Show words and kinds of the open call that the client uses.
inline constexpr uint16_t kExpressUsageNotes = 0x200;
inline constexpr uint16_t kExpressParameters = 0x300;
inline constexpr uint16_t kExpressEditor = 0x100;
inline constexpr uint16_t kExpressQuickNew = 0xF00;
inline constexpr int kExpressWizardLists = 0x500;  // show value: the wizard's market list
inline constexpr uint16_t kExpressShowWizard = 0x600;
inline constexpr uint16_t kExpressSaveAll = 0x2000;
// The formula browser, modal, offering the technical indicators; the chosen formula comes back
// in the request's object field.
inline constexpr uint16_t kExpressChooseIndicator = 0x801;

// Creation modes of the library's start.
inline constexpr int kCompileChildMode = 0;
inline constexpr int kCompileStartupMode = 2;

class CApiCompile {
  public:
    CApiCompile() = default;
    CApiCompile(const CApiCompile&) = delete;
    CApiCompile& operator=(const CApiCompile&) = delete;

    // Loads the library (once it loaded, never again) and looks up its entries: 1 loaded, 0 not.
    int Bind();
    bool IsBound() const { return m_bound; }

    intptr_t TavOpenCompile(ui::HWND host, int** showFlag, int mode);
    int TavCloseCompile(int flag);
    // Binds first when the entry is not known yet.
    intptr_t TavOpenExpress(int show, OpenExpressParam* param);
    int TavOnMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam);
    CExpression* QXShowExpression(const std::string& name);
    CExpression* QXFindExpression(const std::string& name);
    void SetControlColor(int which, const void* colours);

  private:
    using OpenCompileFn = intptr_t (*)(ui::HWND, int**, int);
    using CloseCompileFn = int (*)(int);
    using OpenExpressFn = intptr_t (*)(int, OpenExpressParam*);
    using OnMessageFn = int (*)(ui::UINT, ui::WPARAM, ui::LPARAM);
    using ExpressionFn = CExpression* (*)(const std::string*);
    using ControlColorFn = void (*)(int, const void*);

    bool m_bound = false;
    OpenCompileFn m_openCompile = nullptr;
    CloseCompileFn m_closeCompile = nullptr;
    OpenExpressFn m_openExpress = nullptr;
    OnMessageFn m_onMessage = nullptr;
    ExpressionFn m_showExpression = nullptr;
    ExpressionFn m_findExpression = nullptr;
    ControlColorFn m_controlColor = nullptr;
};

// The process's binding object: made at start-up (the library is not loaded then); null before.
void CreateApiCompile();
CApiCompile* GetApiCompile();

// The library's open call through the process's binding; 0 without the binding or the library.
intptr_t CallOpenExpress(int show, OpenExpressParam* param);

// The answer of "Compile Data" 0 (the library's handshake): the address of the record that names
// the shared objects of the display settings and their number; 0 while they are not built.
ui::LRESULT AnswerSharedContext();

}  // namespace shell
