#include "shell/PiloteEtatClient.h"

#include "ui/Dialogue.h"

TPiloteEtatClient::TPiloteEtatClient(TSessionClient& session, IConnexionServeur& connexion,
                                     IServiceWebPilote& serviceWeb)
    : session_(session), connexion_(connexion), serviceWeb_(serviceWeb)
{
}

void TPiloteEtatClient::identification(bool visible, bool active)
{
    if (Fenetres.Identification)
        Fenetres.Identification(visible, active);
}

void TPiloteEtatClient::attente(bool visible)
{
    if (Fenetres.Attente)
        Fenetres.Attente(visible);
}

void TPiloteEtatClient::apresProfilsServeurs()
{
    session_.SetEtatClient(EnCoursDeSaisieDuLogin);
    serviceWeb_.SetDemanderLogin(serviceWeb_.NomPlanning().empty());
    const bool demander = serviceWeb_.GetDemanderLogin();
    const bool utilisateur = !session_.UtilisateurConnecte().empty();
    // The login goes without the form only with credentials to send: those
    // the data server refused are gone (TFicheNetClient), and the form asks
    // for others.
    const bool sansFormulaire = (!demander || utilisateur) && !session_.CodeUtilisateur.empty();
    if (sansFormulaire)
        session_.SetEtatClient(LoginSaisi);
    attente(false);
    identification(!sansFormulaire, true);
    session_.NumeroPlanningCourant = connexion_.NumeroPlanning();
    serviceWeb_.SetDemanderLogin(false);
    session_.CodeUtilisateurCourant.clear();
}

void TPiloteEtatClient::TraiterInactivite(bool& done)
{
    // A message shown by a step runs its own loop inside that step: no other
    // step runs there, it would run inside the step that showed it and open
    // the next state's windows over it. A message the user opened holds
    // nothing: the connection goes on under it as under any other window
    // (the identification form waits for the windows open, by itself).
    // Serving the web service's calls is no step: they are served under a
    // message as under any other window (one at a time, and held while the
    // base is read again, by the web service itself).
    if (enEtape_ && TOLCustomMessage::MessageOuvert()) {
        if (session_.EtatClient() == EnEdition)
            serviceWeb_.TraiterRequetesDifferees(done);
        return;
    }
    struct Etape {
        bool& en;
        bool avant;
        explicit Etape(bool& e) : en(e), avant(e) { en = true; }
        ~Etape() { en = avant; }
    } etape_(enEtape_);
    const bool change = session_.GetEtatClientChange();
    const TypeEtatClient etat = session_.EtatClient();
    if (!change && etat != BaseChargee && etat != EnEdition)
        return;

    switch (etat) {
    case SuspendreRechercheControleur:
        identification(false, false);
        attente(false);
        session_.SetEtatClient(RechercheControleurSuspendue);
        break;
    case DeconnecteDuControleur:
        if (Fenetres.AfficherFenetrePrincipale)
            Fenetres.AfficherFenetrePrincipale();
        identification(false, false);
        attente(false);
        if (connexion_.ModeConnexion() == 2)
            session_.SetEtatClient(connexion_.ConnexionBloquee() ? SuspendreRechercheControleur : ServeurSelectionne);
        break;
    case ServeurSelectionne:
        session_.SetEtatClient(EnCoursDeConnexionAuServeur);
        identification(false, false);
        attente(true);
        connexion_.ActiverTcp();
        break;
    case EnCoursDeSaisieDuLogin:
        // Back here from the login sent: refused. The form comes back for
        // other credentials, whatever sent the refused ones (the road from
        // the server profiles shows the form itself).
        if (etatPrecedent_ == LoginSaisi || etatPrecedent_ == EnCoursDeLogin) {
            attente(false);
            identification(true, true);
        }
        break;
    case ConnexionServeurPrete: {
        // The login goes only once the list of server profiles has ended.
        std::weak_ptr<bool> vivant = vivant_;
        connexion_.DemanderProfilsServeurs([this, vivant] {
            if (!vivant.expired() && session_.EtatClient() == ConnexionServeurPrete)
                apresProfilsServeurs();
        });
        break;
    }
    case LoginSaisi:
        if (Fenetres.DesactiverIdentification)
            Fenetres.DesactiverIdentification();
        else
            identification(false, false);
        // The answer may be slow: the waiting window says what goes on.
        attente(true);
        if (DefinirService)
            DefinirService();
        session_.SetEtatClient(EnCoursDeLogin);
        if (!session_.EnvoyerLogin(connexion_))
            session_.SetEtatClient(Logue);
        session_.CodeUtilisateurCourant = session_.CodeUtilisateur.substr(0, 3);
        break;
    case Logue:
        identification(false, false);
        attente(false);
        session_.SetIdentifiantsHttp(ConstruireIdentifiantsHttp(session_.CodeUtilisateur, session_.MotDePasse));
        session_.SetEtatClient(EnCoursDeChargementBase);
        connexion_.DemanderStreamBase();
        break;
    case BaseChargee:
        identification(false, false);
        attente(false);
        session_.SetEtatClient(EnEdition);
        if (session_.PlanningServiceArrete != 0 && session_.PlanningServiceArrete == session_.NumeroPlanningCourant)
            serviceWeb_.ResterArrete();
        else
            serviceWeb_.DemarrerServeurHttp();
        break;
    case EnEdition:
        serviceWeb_.TraiterRequetesDifferees(done);
        break;
    default:
        break;
    }

    if (Fenetres.AjusterOnglets)
        Fenetres.AjusterOnglets();
    etatPrecedent_ = session_.EtatClient();
    if (session_.EtatClient() != etat)
        done = false;
}
