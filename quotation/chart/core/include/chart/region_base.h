// What chart objects use of the page regions that hold them: the region base with its notice of
// a moved child. The regions themselves are built on this elsewhere.
#pragma once

#include "chart/drawing_object.h"

class CCutBase : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CCutBase, CQXDrawObj)

  public:
    using CQXDrawObj::CQXDrawObj;
};
