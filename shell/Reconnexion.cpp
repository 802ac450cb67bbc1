/*
 * Decides what the service does when the connection to the data server comes to rest: stop the
 * program, or wait and try again. It hooks into the session's state changes; a rest leads to
 * auRepos, which picks the delay, and attendre, which counts it down through Planifier and then
 * sets the state that starts a new attempt. The delay grows from one attempt to the next and
 * starts afresh once EnEdition is reached.
 */
#include "shell/Reconnexion.h"

#include "platform/MessageLoop.h"
#include "runtime/Journal.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>

// One timer with one pending action; planning again replaces both.
struct TReconnexion::Minuterie {
    QTimer timer;
    std::function<void()> action;
};

TReconnexion::TReconnexion(TSessionClient& session, TFicheNetClient& netClient)
    : session_(session), netClient_(netClient), minuterie_(new Minuterie)
{
    minuterie_->timer.setSingleShot(true);
    QObject::connect(&minuterie_->timer, &QTimer::timeout, [m = minuterie_] {
        if (m->action) {
            // The action is moved out before it runs because it may call Planifier again, which
            // assigns m->action; otherwise the function would be overwritten while still running.
            auto a = std::move(m->action);
            m->action = nullptr;
            a();
        }
    });
    Planifier = [m = minuterie_](int ms, std::function<void()> action) {
        m->action = std::move(action);
        m->timer.start(ms);
    };
    Arreter = [](int code, const std::string& raison) {
        Journaliser(NiveauJournal::Erreur, raison);
        platform::MessageLoop::quit();
    };
    // The handler already installed is kept and called first, so both see each change.
    precedent_ = session_.SurChangementEtat;
    session_.SurChangementEtat = [this](TypeEtatClient a, TypeEtatClient n) {
        if (precedent_)
            precedent_(a, n);
        changement(a, n);
    };
}

TReconnexion::~TReconnexion()
{
    // The hook goes before the timer, as it holds this object's address. Deleting the timer also
    // drops a pending action, which holds it too.
    session_.SurChangementEtat = precedent_;
    delete minuterie_;
}

void TReconnexion::changement(TypeEtatClient ancien, TypeEtatClient nouveau)
{
    if (nouveau == EnEdition) {
        // Zero makes the next rest start again from DelaiInitialMs.
        delai_ = 0;
    } else if (nouveau == EnCoursDeSaisieDuLogin && ancien != ConnexionServeurPrete) {
        // (23 passes through 24 on its way to 25: only a refusal stays there.)
        Arreter(CodeSortieConfiguration,
                "Connexion refus\xE9" "e : le serveur de donn\xE9" "es n'accepte pas les identifiants du service. "
                "V\xE9rifiez le fichier d'identifiants (login) du service.");
    } else if (nouveau == RechercheControleurSuspendue) {
        auRepos();
    }
}

void TReconnexion::auRepos()
{
    // The program stops: nothing is tried again.
    if (ArretDemande())
        return;
    using Cause = TFicheNetClient::CauseBlocage;
    const Cause cause = netClient_.Blocage();
    // These two refusals end the program; only a temporary address refusal, or a rest for another
    // cause, leads to a wait.
    if (cause == Cause::Version) {
        Arreter(CodeSortieConfiguration, "Le serveur de donn\xE9" "es n'a pas une version compatible : le service s'arr\xEAte.");
        return;
    }
    if (cause == Cause::Adresse) {
        Arreter(CodeSortieConfiguration,
                "Le serveur de donn\xE9" "es refuse l'adresse de ce poste : le service s'arr\xEAte.");
        return;
    }
    if (delai_ < DelaiInitialMs)
        delai_ = DelaiInitialMs;
    // In 64 bits: a ban may last longer than the 24.8 days of a signed
    // 32-bit count of milliseconds.
    std::int64_t attente = delai_;
    if (cause == Cause::AdresseTemporaire) {
        // Days to milliseconds: half a day gives 43,200,000.
        const double reste = (netClient_.FinBlacklistage - Maintenant()) * 86400000.0;
        // A refusal ending sooner than the current delay changes nothing; a longer one replaces
        // the delay, plus one second to land past its end.
        if (reste > static_cast<double>(attente)) {
            // (Capped at about three centuries, far within 64 bits.)
            attente = static_cast<std::int64_t>(std::min(reste, 1e13)) + 1000;
            Journaliser(NiveauJournal::Information,
                        "Le serveur de donn\xE9" "es refuse ce poste jusqu'au "
                            + FormatDateTime("dd/mm/yyyy hh:nn:ss", netClient_.FinBlacklistage) + ".");
        }
    }
    // Whatever end the server announced, it is asked again within a day.
    attente = std::min(attente, std::max<std::int64_t>(1, AttenteMaximaleMs));
    debutAttente_ = Maintenant();
    // Prepares the following attempt; this one keeps the value already in attente. Starting from
    // 5000, say, the waits would be 5000, 10000, 20000, up to DelaiMaximalMs.
    delai_ = std::min(DelaiMaximalMs, std::max(DelaiInitialMs, delai_ * 2));
    // Rounded up to whole seconds: 1500 ms is announced as 2 s.
    Journaliser(NiveauJournal::Information,
                Format("Nouvelle tentative de connexion dans %d s.", {(attente + 999) / 1000}));
    attendre(attente);
}

void TReconnexion::attendre(std::int64_t ms)
{
    // The timer counts in a signed 32-bit number of milliseconds: a long
    // wait goes in steps.
    const std::int64_t pas = std::clamp<std::int64_t>(ms, 0, std::max(1, PasMaximalMs));
    const std::int64_t reste = ms - pas;
    Planifier(static_cast<int>(pas), [this, reste] {
        // The state may have moved on during the wait; the countdown then ends without touching
        // it.
        if (session_.EtatClient() != RechercheControleurSuspendue)
            return;
        if (reste > 0) {
            attendre(reste);
            return;
        }
        // Never before the end of the ban or of the day's wait, whatever the
        // timer did (a coarse timer may run a little early).
        if (netClient_.Blocage() == TFicheNetClient::CauseBlocage::AdresseTemporaire) {
            // The earlier of two moments: one second after the refusal ends, or the longest wait
            // allowed, counted from debutAttente_.
            const double fin = std::min(netClient_.FinBlacklistage + 1000 / 86400000.0,
                                        debutAttente_ + static_cast<double>(AttenteMaximaleMs) / 86400000.0);
            const double encore = (fin - Maintenant()) * 86400000.0;
            if (encore >= 1) {
                // Rounding up avoids waking a fraction of a millisecond early.
                attendre(static_cast<std::int64_t>(std::ceil(std::min(encore, 1e13))));
                return;
            }
        }
        // Still refused at this point means the longest wait ran out first, so the journal says
        // the attempt comes early.
        if (netClient_.Blocage() == TFicheNetClient::CauseBlocage::AdresseTemporaire &&
            netClient_.FinBlacklistage > Maintenant())
            Journaliser(NiveauJournal::Information,
                        "Nouvelle tentative de connexion avant la fin annonc\xE9" "e du refus ("
                            + FormatDateTime("dd/mm/yyyy hh:nn:ss", netClient_.FinBlacklistage) + ").");
        else
            Journaliser(NiveauJournal::Information, "Nouvelle tentative de connexion.");
        // Cleared before the state changes, because the driver's step for DeconnecteDuControleur
        // suspends again if the connection is still blocked.
        netClient_.EffacerBlocage();
        session_.SetEtatClient(DeconnecteDuControleur);
    });
}
