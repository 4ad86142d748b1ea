// The key manager of a cut page: the key file's function kinds run the page's quick actions on
// the active page (F1, F2, F5, F6, F7, F8, F10, Enter, End, Home, PgDn, PgUp and the next and
// previous exchange index page; F3 and F4 have no function).
#pragma once

#include "chart/key_manager.h"

class CViewCutPage;

class PageKeyManager : public CKeyManager {
  public:
    explicit PageKeyManager(CViewCutPage* page) : page_(page) {}

    // The action's answer for the key on the active page, kNoKeyFunction when the key file
    // gives the key no function.
    int Offer(int key, int repeat, int flags, CViewCutPage* active);

    intptr_t OnKeyFunction0(intptr_t active, intptr_t) override;
    intptr_t OnKeyFunction1(intptr_t active, intptr_t) override;
    intptr_t OnKeyFunction4(intptr_t active) override;
    intptr_t OnKeyFunction5(intptr_t active) override;
    intptr_t OnKeyFunction6(intptr_t active, intptr_t repeat, intptr_t flags) override;
    intptr_t OnKeyFunction7(intptr_t active, intptr_t repeat, intptr_t flags) override;
    intptr_t OnKeyFunctionN(int kind, intptr_t active) override;

  private:
    CViewCutPage* page_;
};
