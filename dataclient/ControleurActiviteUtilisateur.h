// Fires an action when the user has neither typed nor used the mouse in the
// application for a given delay. The action is the subclass's; one
// controller is active at a time.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class SocketTimer;
class UserInputWatch;
}

class TControleurActiviteUtilisateur {
public:
    TControleurActiviteUtilisateur();
    virtual ~TControleurActiviteUtilisateur();
    TControleurActiviteUtilisateur(const TControleurActiviteUtilisateur&) = delete;
    TControleurActiviteUtilisateur& operator=(const TControleurActiviteUtilisateur&) = delete;

    // The action on inactivity.
    virtual void TraiterDelaiEcoule() = 0;

    // Sets the delay in seconds; 0 switches the control off. A non-zero delay
    // starts the count when it is not running.
    void DefinirDelai(uint32_t secondes);
    bool Actif() const;

    // One input of the user (also fed by the application's event filter):
    // keys and mouse buttons always count; a mouse move counts only while
    // the application is active and at a new position. Only a running count
    // is restarted.
    enum class TypeEntree { Clavier, BoutonSouris, MoletteSouris, MouvementSouris };
    void TraiterEntree(TypeEntree type, int x, int y, bool applicationActive);

    // Times the count was started again (diagnostics).
    uint32_t NombreRelances() const { return relances_; }

    // The active controller (nullptr when none).
    static TControleurActiviteUtilisateur* Actuel();
    // Milliseconds per second of delay (tests shorten it).
    static uint32_t& MillisecondesParSeconde();

private:
    void relancer();

    std::unique_ptr<platform::SocketTimer> timer_;
    std::unique_ptr<platform::UserInputWatch> surveillance_;
    int derniereX_ = 0, derniereY_ = 0;
    uint32_t relances_ = 0;
};
