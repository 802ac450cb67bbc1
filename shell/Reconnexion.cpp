#include "shell/Reconnexion.h"

#include "platform/MessageLoop.h"
#include "runtime/Journal.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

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
    precedent_ = session_.SurChangementEtat;
    session_.SurChangementEtat = [this](TypeEtatClient a, TypeEtatClient n) {
        if (precedent_)
            precedent_(a, n);
        changement(a, n);
    };
}

TReconnexion::~TReconnexion()
{
    session_.SurChangementEtat = precedent_;
    delete minuterie_;
}

void TReconnexion::changement(TypeEtatClient ancien, TypeEtatClient nouveau)
{
    if (nouveau == EnEdition) {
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
    using Cause = TFicheNetClient::CauseBlocage;
    const Cause cause = netClient_.Blocage();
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
    int attente = delai_;
    if (cause == Cause::AdresseTemporaire) {
        const double reste = (netClient_.FinBlacklistage - Maintenant()) * 86400000.0;
        if (reste > attente)
            attente = static_cast<int>(std::min(reste + 1000.0, 2147483647.0));
    }
    delai_ = std::min(DelaiMaximalMs, std::max(DelaiInitialMs, delai_ * 2));
    Journaliser(NiveauJournal::Information,
                Format("Nouvelle tentative de connexion dans %d s.", {(attente + 999) / 1000}));
    Planifier(attente, [this] {
        if (session_.EtatClient() != RechercheControleurSuspendue)
            return;
        netClient_.EffacerBlocage();
        session_.SetEtatClient(DeconnecteDuControleur);
    });
}
