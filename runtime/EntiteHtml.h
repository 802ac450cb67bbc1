// The 252 character entity references of HTML 4.01 (codes 34 to 9830).
#pragma once

#include "runtime/EntiteSgml.h"

class TEntitesHtml : public TEntitesSgml {
public:
    TEntitesHtml();
};
