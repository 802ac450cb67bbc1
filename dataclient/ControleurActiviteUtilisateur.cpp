/*
 * Counts a delay of inactivity on a timer and runs the subclass's action when it ends. The input
 * watch feeds TraiterEntree, which starts the count afresh, while DefinirDelai sets its length and
 * switches it on or off. The timer's enabled state alone says whether the control is on, so an
 * input never starts a stopped count.
 */
#include "dataclient/ControleurActiviteUtilisateur.h"

#include "platform/ActiviteUtilisateur.h"
#include "platform/SocketTimer.h"

#include <algorithm>
#include <climits>

namespace {
TControleurActiviteUtilisateur* gActuel = nullptr;
}

uint32_t& TControleurActiviteUtilisateur::MillisecondesParSeconde()
{
    static uint32_t ms = 1000;
    return ms;
}

TControleurActiviteUtilisateur* TControleurActiviteUtilisateur::Actuel() { return gActuel; }

TControleurActiviteUtilisateur::TControleurActiviteUtilisateur()
    : timer_(std::make_unique<platform::SocketTimer>()), surveillance_(std::make_unique<platform::UserInputWatch>())
{
    gActuel = this;
    timer_->setEnabled(false);
    // Stopping comes after the action, so a count started inside the action is stopped too; once
    // it has fired, only DefinirDelai with a non-zero delay starts it again.
    timer_->onTimeout = [this] {
        TraiterDelaiEcoule();
        timer_->setEnabled(false);
    };
    surveillance_->onInput = [this](platform::UserInputWatch::Kind k, int x, int y, bool actif) {
        using K = platform::UserInputWatch::Kind;
        const TypeEntree t = k == K::Key           ? TypeEntree::Clavier
                             : k == K::MouseButton ? TypeEntree::BoutonSouris
                             : k == K::MouseWheel  ? TypeEntree::MoletteSouris
                                                   : TypeEntree::MouvementSouris;
        TraiterEntree(t, x, y, actif);
    };
}

TControleurActiviteUtilisateur::~TControleurActiviteUtilisateur()
{
    // The watch goes first because its callback uses this object and its timer.
    surveillance_.reset();
    if (gActuel == this)
        gActuel = nullptr;
}

bool TControleurActiviteUtilisateur::Actif() const { return timer_->isEnabled(); }

void TControleurActiviteUtilisateur::relancer()
{
    ++relances_;
    timer_->setEnabled(false);
    timer_->setEnabled(true);
}

void TControleurActiviteUtilisateur::DefinirDelai(uint32_t secondes)
{
    // The product needs 64 bits: 5,000,000 s at 1000 gives 5,000,000,000 ms, beyond uint32_t, and
    // is then capped at 2,147,483,647.
    const uint64_t ms = static_cast<uint64_t>(secondes) * MillisecondesParSeconde();
    timer_->setInterval(static_cast<int>(std::min<uint64_t>(ms, INT32_MAX)));
    if (secondes > 0) {
        if (!timer_->isEnabled())
            relancer();
    } else if (timer_->isEnabled()) {
        timer_->setEnabled(false);
    }
}

void TControleurActiviteUtilisateur::TraiterEntree(TypeEntree type, int x, int y, bool applicationActive)
{
    if (!timer_->isEnabled())
        return;
    if (type == TypeEntree::MouvementSouris) {
        if (!applicationActive || (x == derniereX_ && y == derniereY_))
            return;
        derniereX_ = x;
        derniereY_ = y;
    }
    relancer();
}
