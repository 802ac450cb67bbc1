/*
 * Keeps a list of function pointers and calls them in a closing pass. The first registration
 * creates the list, and every function reaches it through liste(), so a missing list and an empty
 * one are distinct states. The pass drops the list when it ends.
 */
#include "runtime/ClasseFinalisable.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace {

std::unique_ptr<std::deque<TClasseFinalisable::Finaliseur>>& liste()
{
    static std::unique_ptr<std::deque<TClasseFinalisable::Finaliseur>> l;
    return l;
}

} // namespace

void TClasseFinalisable::Enregistrer(Finaliseur finaliseur)
{
    auto& l = liste();
    if (!l)
        l = std::make_unique<std::deque<Finaliseur>>();
    if (std::find(l->begin(), l->end(), finaliseur) == l->end())
        l->push_back(finaliseur);
}

void TClasseFinalisable::FinaliserClasses()
{
    auto& l = liste();
    if (!l)
        return;
    const int64_t n = static_cast<int64_t>(l->size());
    int64_t appels = 0;
    // The pointer is tested again on each turn because a finaliser may itself run this pass and
    // reset the list.
    while (l && !l->empty()) {
        Finaliseur f = l->front();
        // The entry leaves the list before its call, so a finaliser can register again without
        // being taken for a duplicate.
        l->pop_front();
        f();
        ++appels;
        if (appels > n + 100)
            break;
    }
    l.reset();
}

bool TClasseFinalisable::ListeExiste()
{
    return liste() != nullptr;
}

int32_t TClasseFinalisable::NombreEnregistrees()
{
    auto& l = liste();
    return l ? static_cast<int32_t>(l->size()) : 0;
}

bool TClasseFinalisable::EstEnregistree(Finaliseur finaliseur)
{
    auto& l = liste();
    return l && std::find(l->begin(), l->end(), finaliseur) != l->end();
}
