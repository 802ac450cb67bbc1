/*
 * Turns edits of users, groups, profiles and assignments into binary messages for the data server,
 * and applies to the local tables the orders the server pushes. Requests go through envoyer, which
 * waits for the answer and keeps the count of pending changes in the shared EtatModule; a creation
 * then selects the record whose number came back. Pushed orders enter at
 * AppliquerOrdreModifUtilisateur, which picks the table and hands the reader and writers of that
 * record type to appliquer. Lookups work by moving a table's current record, so code that must
 * leave the selection alone holds a Position around them.
 */
#include "messaging/AdministrationUtilisateurs.h"

#include "messaging/AdresseIP.h"
#include "messaging/ClientDonnees.h"
#include "messaging/TraceSimple.h"
#include "localisation/Traduction.h"
#include "runtime/BureauWindows.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/SysUtils.h"
#include "platform/HttpServer.h"
#include "platform/TcpSocket.h"
#include "runtime/Journal.h"

#include <algorithm>
#include <climits>

namespace {

// Single instance, reached through etat(). It has no lock, so it depends on callers staying on one
// thread.
struct EtatModule {
    TOlClientDonnees* client = nullptr;
    std::string codeCourant = CODE_SUPERVISEUR;
    std::uint32_t profilEnUtilisation = 0;
    TypeProcedureOrdreUtilisateur avant, apres;
    // The changes sent whose answer is awaited, what runs once none is,
    // and who tells the operator of a change whose outcome is unknown.
    std::size_t enAttente = 0;
    // Filled while at least one change is pending, and emptied by the envoyer call that brings the
    // count back to zero.
    std::vector<std::function<void()>> apresAttente;
    std::function<void(const std::string&)> issueInconnue;
};

EtatModule& etat()
{
    // Built on the first call, so it is ready even when that call comes from another file's static
    // initialisation.
    static EtatModule e;
    return e;
}

// Restores a table's current record on every exit.
template <typename R>
class Position {
public:
    // The position is captured here, so the guard must be built before the lookup that moves the
    // current record.
    explicit Position(TTableUtilisateurs<R>& t) : t_(t), p_(t.PositionCourante()) {}
    ~Position() { t_.DefinirCourant(p_); }

private:
    // Held by reference: the table must outlive the guard.
    TTableUtilisateurs<R>& t_;
    std::size_t p_;
};

// Sends with waiting; true when the server's answer says success. A
// change that went out and whose answer never came (the connection lost,
// its time limit, or its wait ended by the program's end) may have been
// made by the data server or not: the journal says so, naming it
// (`modification`), and, unless the program is ending, the operator is
// told as a web-service caller would be.
bool envoyer(const std::string& modification, std::uint32_t code, const void* donnees, std::uint32_t longueur,
             std::int32_t* valeur = nullptr)
{
    // Client() also checks that the connection is active, so a request that cannot go out is
    // neither counted nor journaled.
    TOlClientDonnees* client = ClientBaseUtilisateur::Client();
    if (!client)
        return false;
    using Issue = TCommunicationTcpClient::IssueAdministration;
    // A count copes with a send started while another still waits: two overlapping calls bring it
    // to 2, and deferred work runs only when it is 0 again.
    ++etat().enAttente;
    const bool ok = client->Tcp().EnvoyerAdministration(code, donnees, longueur, true, valeur);
    // Taken straight after the send, before the callbacks below could start another one.
    const Issue issue = client->Tcp().IssueDerniereAdministration();
    --etat().enAttente;
    if (issue == Issue::ConnexionPerdue || issue == Issue::AttenteAbandonnee) {
        const bool perdue = issue == Issue::ConnexionPerdue;
        Journaliser(NiveauJournal::Avertissement,
                    modification + " - " + (perdue ? TexteModificationConnexionPerdue : TexteModificationSansReponse));
        // The count is already lowered, so a callback that asks ModificationsEnAttente no longer
        // sees this change.
        if (perdue && etat().issueInconnue)
            etat().issueInconnue(modification);
    }
    // Placed after the operator callback, so deferred work starts once an unknown outcome has been
    // reported.
    if (etat().enAttente == 0 && !etat().apresAttente.empty()) {
        std::vector<std::function<void()>> suites;
        // The swap empties the shared list before a continuation runs. One that sends a new change
        // can cause more work to be queued without disturbing the vector being iterated.
        suites.swap(etat().apresAttente);
        for (const auto& suite : suites)
            suite();
    }
    return ok;
}

// Common path of the deletions, whose message body is the record number alone.
bool envoyerNumero(const std::string& modification, std::uint32_t code, std::uint32_t numero)
{
    std::uint8_t p[4];
    PoserU32(p, numero);
    return envoyer(modification, code, p, 4);
}

// Gives a user's code for the journal texts and keeps the current user. An unknown number 12 gives
// "n\xB0 12", so the change can still be named.
std::string codeUtilisateur(std::uint32_t numero)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    Position<TypeUtilisateur> garde(b.Utilisateurs);
    // The returned string is built before the guard's destructor moves the table back, so it comes
    // from the record just found.
    return b.TrouverUtilisateurParNumero(numero) ? b.Utilisateurs.Courant()->Code : "n\xB0 " + std::to_string(numero);
}

// Names an assignment by its user and profile rather than by its own number, which a creation does
// not have yet. A profile without a name is shown by its number.
std::string nomAffectation(const TypeAffectation& a)
{
    std::string planning = NomProfilServeur(a.Profil);
    if (planning.empty())
        planning = "n\xB0 " + std::to_string(a.Profil);
    return "l'affectation de l'utilisateur " + codeUtilisateur(a.Utilisateur) + " au planning " + planning;
}

} // namespace

void ClientBaseUtilisateur::DefinirClientDonnees(TOlClientDonnees* client)
{
    etat().client = client;
}

TOlClientDonnees* ClientBaseUtilisateur::Client()
{
    TOlClientDonnees* c = etat().client;
    // Tested at each call, so a connection that went down between two requests is noticed by the
    // next one.
    return c && c->TcpActif() ? c : nullptr;
}

void DefinirCodeUtilisateurCourant(const std::string& code)
{
    // Keeps at most three characters, the width CreerUtilisateur sends: "ABCD" becomes "ABC".
    etat().codeCourant = code.substr(0, 3);
}

const std::string& CodeUtilisateurCourant()
{
    // The reference is to the module state itself and follows later changes; copy the string to
    // keep a value.
    return etat().codeCourant;
}

void DefinirNumeroProfilEnUtilisation(std::uint32_t numero)
{
    etat().profilEnUtilisation = numero;
}

std::uint32_t NumeroProfilEnUtilisation()
{
    return etat().profilEnUtilisation;
}

void DefinirProceduresOrdreUtilisateur(TypeProcedureOrdreUtilisateur avant, TypeProcedureOrdreUtilisateur apres)
{
    etat().avant = std::move(avant);
    etat().apres = std::move(apres);
}

// The literals are split after \xE9 where a hexadecimal letter follows, because the escape takes
// in every hex digit it meets: in "\xE9es" the first e would become part of the character code.
const char* const TexteModificationConnexionPerdue =
    "La connexion au serveur de donn\xE9" "es a \xE9t\xE9 perdue : la modification demand\xE9" "e a pu \xEAtre "
    "faite ou non.";
const char* const TexteModificationSansReponse =
    "Fin sans la r\xE9ponse du serveur de donn\xE9" "es : la modification demand\xE9" "e a pu \xEAtre faite ou non.";

std::size_t ModificationsEnAttente() { return etat().enAttente; }

// A continuation queued during a wait runs inside envoyer, before the request that was waiting
// returns to its caller. Several run in the order they were registered.
void ApresModificationsEnAttente(std::function<void()> suite)
{
    if (etat().enAttente == 0)
        suite();
    else
        etat().apresAttente.push_back(std::move(suite));
}

void DefinirSignalementIssueInconnue(std::function<void(const std::string& modification)> signaler)
{
    etat().issueInconnue = std::move(signaler);
}

// ---- Requests ----------------------------------------------------------------

bool CreerUtilisateur(const std::string& code)
{
    // Room for a length byte and three characters. Zeroing it means that a shorter code does not
    // send leftover stack bytes.
    std::uint8_t p[4] = {};
    PoserChaineCourte(p, code, 3);
    std::int32_t numero = 0;
    if (!envoyer("Cr\xE9" "ation de l'utilisateur " + code, CM_CREER_UTILISATEUR, p, 4, &numero))
        return false;
    // Selects the record by the number the server returned. Success rests on the server's answer,
    // not on the result of this lookup.
    BaseUtilisateurs().TrouverUtilisateurParNumero(static_cast<std::uint32_t>(numero));
    return true;
}

bool ModifierUtilisateur(const TypeUtilisateur& u)
{
    const std::vector<std::uint8_t> r = EcrireUtilisateurCrypte(u);
    return envoyer("Modification de l'utilisateur " + codeUtilisateur(u.Numero), CM_MODIFIER_UTILISATEUR, r.data(),
                   static_cast<std::uint32_t>(r.size()));
}

bool SupprimerUtilisateur()
{
    TypeUtilisateur* u = BaseUtilisateurs().Utilisateurs.Courant();
    // With no current user nothing is sent. The code and number are passed on as values, so the
    // message does not need the record to survive the wait.
    return u && envoyerNumero("Suppression de l'utilisateur " + u->Code, CM_SUPPRIMER_UTILISATEUR, u->Numero);
}

bool CreerGroupeUtilisateurs(const std::string& nom)
{
    // Same layout as for a user code: one length byte, then up to 32 characters, with the unused
    // places at zero.
    std::uint8_t p[33] = {};
    PoserChaineCourte(p, nom, 32);
    std::int32_t numero = 0;
    if (!envoyer("Cr\xE9" "ation du profil " + nom, CM_CREER_GROUPE, p, 33, &numero))
        return false;
    BaseUtilisateurs().TrouverGroupeParNumero(static_cast<std::uint32_t>(numero));
    return true;
}

bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& g)
{
    const std::vector<std::uint8_t> r = EcrireGroupeCrypte(g);
    return envoyer("Modification du profil " + g.Nom, CM_MODIFIER_GROUPE, r.data(), static_cast<std::uint32_t>(r.size()));
}

bool SupprimerGroupeUtilisateurs()
{
    TypeGroupeUtilisateurs* g = BaseUtilisateurs().Groupes.Courant();
    return g && envoyerNumero("Suppression du profil " + g->Nom, CM_SUPPRIMER_GROUPE, g->Numero);
}

bool CreerProfilServeur(const TypeProfilServeur& p)
{
    std::int32_t numero = 0;
    if (!envoyer("Cr\xE9" "ation du planning " + p.Nom(), CM_CREER_PROFIL_SRV, p.Octets.data(), TAILLE_PROFIL_SERVEUR,
                 &numero))
        return false;
    BaseUtilisateurs().TrouverProfilServeurParNumero(static_cast<std::uint32_t>(numero));
    return true;
}

bool ModifierProfilServeur(const TypeProfilServeur& p)
{
    // The merge is done on a copy, so the caller's profile stays as it was edited.
    TypeProfilServeur envoi = p;
    TBaseUtilisateurs& b = BaseUtilisateurs();
    {
        // The inner scope ends this guard before the send, so the current profile is back in place
        // during the wait. The stored bytes are not used after it either.
        Position<TypeProfilServeur> garde(b.ProfilsServeurs);
        const TypeProfilServeur* courant =
            b.TrouverProfilServeurParNumero(p.Numero()) ? b.ProfilsServeurs.Courant() : nullptr;
        if (courant) {
            const auto& stocke = courant->Octets;
            auto copier = [&](std::size_t debut, std::size_t taille) {
                std::copy_n(stocke.data() + debut, taille, envoi.Octets.data() + debut);
            };
            // Bytes 380 to 647 (268 bytes) come from the stored record whatever the edit holds.
            copier(380, 648 - 380);          // blocks owned by the server
            // The stored flag decides here, not the edited one; otherwise an edit could release
            // the protected fields by clearing the flag itself.
            if (stocke[372]) {
                copier(324, 31);             // text
                // Offers the stored host to the edited profile: it goes in when the edited address
                // is the same or still unset, while a different edited address stays.
                AccepterHoteProfil(envoi, stocke.data() + 356);
            } else {
                // An edit of byte 377 counts only while the stored byte 372 is set; in the other
                // case the stored value goes back in.
                envoi.Octets[377] = stocke[377];
            }
            // The three copies cover bytes 4 to 323 without a gap: 4 + 33 = 37, 37 + 31 = 68, and
            // 68 + 256 = 324, where the text copied under the other flag begins.
            if (stocke[373]) {
                copier(37, 31);              // port
                copier(4, 33);               // name
                copier(68, 256);             // text
            }
        }
    }
    // Must follow the merge, because byte 68 may just have been copied back. The flag at 373 goes
    // out set only when both byte 68 and byte 372 are non-zero.
    if (envoi.Octets[68] == 0 || envoi.Octets[372] == 0)
        envoi.Octets[373] = 0;
    return envoyer("Modification du planning " + envoi.Nom(), CM_MODIFIER_PROFIL_SRV, envoi.Octets.data(),
                   TAILLE_PROFIL_SERVEUR);
}

bool SupprimerProfilServeur()
{
    TypeProfilServeur* p = BaseUtilisateurs().ProfilsServeurs.Courant();
    return p && envoyerNumero("Suppression du planning " + p->Nom(), CM_SUPPRIMER_PROFIL_SRV, p->Numero());
}

bool CreerAffectation(const TypeAffectation& a)
{
    const auto r = a.VersOctets();
    std::int32_t numero = 0;
    if (!envoyer("Cr\xE9" "ation de " + nomAffectation(a), CM_CREER_AFFECTATION, r.data(), TAILLE_AFFECTATION, &numero))
        return false;
    BaseUtilisateurs().TrouverAffectationParNumero(static_cast<std::uint32_t>(numero));
    return true;
}

bool ModifierAffectation(const TypeAffectation& a)
{
    const auto r = a.VersOctets();
    return envoyer("Modification de " + nomAffectation(a), CM_MODIFIER_AFFECTATION, r.data(), TAILLE_AFFECTATION);
}

bool AffecterUtilisateur(std::uint32_t utilisateur, std::uint32_t groupe, std::uint32_t profil)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    if (b.TrouverAffectation(profil, utilisateur)) {
        // Edited as a copy, so the local record keeps its old group until the server's own order
        // changes it.
        TypeAffectation a = *b.Affectations.Courant();
        if (a.Groupe == groupe)
            return true;
        a.Groupe = groupe;
        return ModifierAffectation(a);
    }
    // Numero keeps its default value; the real number comes back in the server's answer to the
    // creation.
    TypeAffectation a;
    a.Profil = profil;
    a.Groupe = groupe;
    a.Utilisateur = utilisateur;
    return CreerAffectation(a);
}

bool SupprimerAffectationCourante()
{
    TypeAffectation* a = BaseUtilisateurs().Affectations.Courant();
    return a && envoyerNumero("Suppression de " + nomAffectation(*a), CM_SUPPRIMER_AFFECTATION, a->Numero);
}

// ---- Lookups and queries ----------------------------------------------------------

bool ChercherUtilisateurParNumero(std::uint32_t n) { return BaseUtilisateurs().TrouverUtilisateurParNumero(n); }
bool ChercherUtilisateurParCode(const std::string& c) { return BaseUtilisateurs().TrouverUtilisateurParCode(c); }
bool ChercherUtilisateurParNom(const std::string& n) { return BaseUtilisateurs().TrouverUtilisateurParNom(n); }
bool ChercherGroupeParNumero(std::uint32_t n) { return BaseUtilisateurs().TrouverGroupeParNumero(n); }
// Cut to the 32 characters a group name is sent with, so that a longer name typed by the caller
// can still match.
bool ChercherGroupeParNom(const std::string& n) { return BaseUtilisateurs().TrouverGroupeParNom(n.substr(0, 32)); }
bool ChercherProfilServeurParNumero(std::uint32_t n) { return BaseUtilisateurs().TrouverProfilServeurParNumero(n); }
bool ChercherProfilServeurParNom(const std::string& n) { return BaseUtilisateurs().TrouverProfilServeurParNom(n); }
bool ChercherAffectationParNumero(std::uint32_t n) { return BaseUtilisateurs().TrouverAffectationParNumero(n); }

std::string NomProfilServeur(std::uint32_t numero)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    Position<TypeProfilServeur> garde(b.ProfilsServeurs);
    return b.TrouverProfilServeurParNumero(numero) ? b.ProfilsServeurs.Courant()->Nom() : std::string();
}

bool EstConnecteSuperviseur()
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    // The lookup leaves the connected user current, a change of selection that callers must allow
    // for.
    return b.TrouverUtilisateurParCode(b.CodeUtilisateurConnecte) && b.EstSuperviseur();
}

int TypeProfilSurServeur(std::uint32_t profil)
{
    return BaseUtilisateurs().TypeGroupeSurProfil(profil);
}

bool UtilisateurAutoriseAdministrer()
{
    TypeUtilisateur* u = BaseUtilisateurs().Utilisateurs.Courant();
    // Without a current user the answer is false.
    return u && u->AutoriseAdministrer;
}

bool UtilisateurAutoriseAdministrerParNom(const std::string& nom)
{
    // The lookup has to come first: the second query takes no argument and answers for the user
    // just made current.
    return BaseUtilisateurs().TrouverUtilisateurParNom(nom) && UtilisateurAutoriseAdministrer();
}

// Judges the profile selected in the table, whereas UtilisateurAdministrateurDuProfilCourant takes
// the number set by DefinirNumeroProfilEnUtilisation; the two can differ. False when no profile is
// selected.
bool UtilisateurCourantAdministrateur()
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TypeProfilServeur* p = b.ProfilsServeurs.Courant();
    return p && b.TrouverUtilisateurParCode(b.CodeUtilisateurConnecte) && b.EstAdministrateurDuProfil(p->Numero());
}

bool UtilisateurAdministrateurDuProfilCourant(const std::string& code)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    return b.TrouverUtilisateurParCode(code) && b.EstAdministrateurDuProfil(NumeroProfilEnUtilisation());
}

bool VerifierMotDePasseUtilisateur(const std::string& code, const std::string& motDePasse,
                                   TypeResultatReponseLogin& resultat)
{
    int r = 0;
    const bool ok = BaseUtilisateurs().VerifierMotDePasse(code, motDePasse, r, false);
    // On failure, r tells the cases apart: 1 gives LoginInconnu, and other values give
    // MotDePasseIncorrect.
    resultat = ok ? LoginOk : (r == 1 ? LoginInconnu : MotDePasseIncorrect);
    return ok;
}

bool AccepterHoteProfil(TypeProfilServeur& profil, const std::uint8_t* hote16)
{
    // A local copy, because the address may be replaced below and the source can be a stored
    // record, as in ModifierProfilServeur.
    std::uint8_t hote[16];
    std::copy(hote16, hote16 + 16, hote);
    const std::uint32_t adresse = LireU32(hote + 4);
    if ((adresse & 0xFF000000u) == 0x7F000000u) {
        if (const auto a = TIPAddress::Parse(platform::firstLocalAddress()))
            PoserU32(hote + 4, a->Hote());
    }
    std::uint8_t* p = profil.Octets.data() + 356;
    // Only the first eight bytes decide whether a host is present; the last eight play no part.
    const bool sansHote = LireU16(p) == 0 && LireU16(p + 2) == 0 && LireU32(p + 4) == 0;
    if (!sansHote && LireU32(p + 4) != LireU32(hote + 4))
        return false;
    std::copy(hote, hote + 16, p);
    return true;
}

void CreerRaccourciProfilServeur(std::uint32_t numero)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    std::string nom;
    {
        // The name is copied out within this scope, so the selection is restored before the
        // message box opens.
        Position<TypeProfilServeur> garde(b.ProfilsServeurs);
        if (!b.TrouverProfilServeurParNumero(numero))
            return;
        nom = b.ProfilsServeurs.Courant()->Nom();
    }
    const std::uint8_t resultat =
        CreerRaccourci(Format(TexteCle("ProfilServeurEcrSvcWPrincipalFormatNomRaccourci"), {nom}),
                       TServiceControlManager::CheminExecutable(), ArgumentRaccourci(nom), "",
                       Format(TexteCle("ProfilServeurEcrSvcWPrincipalFormatDescriptionRaccourci"), {nom}), "",
                       RaccourciBureau, "");
    // Result 0 means made and 2 an existing shortcut; other values are reported as a system error.
    const char* cle = resultat == 0   ? "ProfilServeurListeSimpleProfilsServeurRaccourciOK"
                      : resultat == 2 ? "ProfilServeurListeSimpleProfilsServeurErreurDoublonRaccourci"
                                      : "ProfilServeurListeSimpleProfilsServeurErreurSystemRaccourci";
    AfficherMessage(true, TexteCle(cle), "", GMInformation, MDBOk);
}

std::uint16_t ChoisirPortLibre(std::uint16_t parDefaut)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    auto& profils = b.ProfilsServeurs;
    if (profils.Nombre() == 0)
        return parDefaut;
    std::vector<std::uint32_t> ports;
    // Starting haut at 49152 keeps low ports from pulling the choice down: profiles on 8080 and
    // 9000 give 49153.
    std::uint32_t bas = UINT_MAX, haut = 49152;
    for (std::size_t i = 0; i < profils.Nombre(); ++i) {
        const std::uint32_t port = platform::resolveServicePort(profils.Enregistrement(i).Port(), "tcp");
        ports.push_back(port);
        bas = std::min(bas, port);
        haut = std::max(haut, port);
    }
    if (haut < 65535)
        return static_cast<std::uint16_t>(haut + 1);
    // Reached when the highest port leaves no room above it. A lowest port of 50000 gives 49999,
    // and 49152 is the smallest value returned here.
    if (bas >= 49153)
        return static_cast<std::uint16_t>(bas - 1);
    // Searches upwards for a gap: ports 8080, 8081 and 65535 give 8082. The lower bound of 1 skips
    // port 0, and the 32-bit counter can pass 65535 and end the loop, where a 16-bit one would
    // wrap to 0.
    for (std::uint32_t p = std::max<std::uint32_t>(bas, 1); p <= 65535; ++p)
        if (std::find(ports.begin(), ports.end(), p) == ports.end())
            return static_cast<std::uint16_t>(p);
    return parDefaut;
}

// ---- User-data orders ----------------------------------------------------------------

namespace {

// Common path of the four record types; the callables supply what differs. The order of steps
// matters: find, read, avant, change, apres, then the guard restores the current record.
template <typename R, typename Trouver, typename Lire, typename Inserer, typename Modifier, typename Supprimer>
void appliquer(TTableUtilisateurs<R>& table, std::int32_t type, TypeGenreModif genre, std::uint32_t numero,
               const std::uint8_t* donnees, std::uint32_t taille, Trouver trouver, Lire lire, Inserer inserer,
               Modifier modifier, Supprimer supprimer)
{
    Position<R> garde(table);
    // For a modification or deletion this lookup also makes the target current, which supprimer
    // relies on since it receives no number.
    if (genre != GM_Creation && !trouver(numero))
        return;
    R r{};
    // Data is decoded before avant runs or the table changes, so a short record has no effect
    // beyond the trace. A deletion needs no data.
    if (genre != GM_Suppression && !lire(donnees, taille, r)) {
        TraceReseau().Tracer("CM_ENVOYER_ORDRE_MODIF_UTIL : donn\xE9" "es incompl\xE8tes", 1);
        return;
    }
    // Past this point the order is carried out, so avant is not called for an order that was
    // dropped.
    if (etat().avant)
        etat().avant(type, genre);
    switch (genre) {
    case GM_Creation:
        inserer(r);
        break;
    case GM_Modification:
        modifier(r);
        break;
    case GM_Suppression:
        supprimer();
        break;
    }
    // Runs while the guard is still alive, so apres sees the position the operation left, not the
    // restored one.
    if (etat().apres)
        etat().apres(type, genre);
}

} // namespace

void AppliquerOrdreModifUtilisateur(const std::uint8_t* p, std::uint32_t n)
{
    // The fixed header takes 9 bytes: 1 for the kind, 4 for the type, 4 for the record number.
    if (n < 9)
        return;
    const std::uint8_t genreBrut = p[0];
    // Checked before the cast, so that appliquer's switch does not receive a kind above the last
    // one it handles.
    if (genreBrut > GM_Suppression)
        return;
    const auto genre = static_cast<TypeGenreModif>(genreBrut);
    const std::int32_t type = LireI32(p + 1);
    const std::uint32_t numero = LireU32(p + 5);
    const std::uint8_t* d = p + 9;
    // May be 0, which is enough for a deletion.
    const std::uint32_t t = n - 9;
    TBaseUtilisateurs& b = BaseUtilisateurs();
    switch (type) {
    case DU_ProfilServeur:
        appliquer(
            b.ProfilsServeurs, type, genre, numero, d, t, [&](std::uint32_t x) { return b.TrouverProfilServeurParNumero(x); },
            [](const std::uint8_t* q, std::uint32_t m, TypeProfilServeur& r) {
                // Extra bytes after the record are accepted and ignored; only a shortage is
                // refused.
                if (m < TAILLE_PROFIL_SERVEUR)
                    return false;
                std::copy(q, q + TAILLE_PROFIL_SERVEUR, r.Octets.begin());
                return true;
            },
            [&](const TypeProfilServeur& r) { b.InsererProfilServeur(r); },
            [&](const TypeProfilServeur& r) { b.ModifierProfilServeur(r); }, [&] { b.SupprimerProfilServeurCourant(); });
        break;
    case DU_Utilisateur:
        // No fixed size is tested here: the length goes to LireUtilisateurEnClair, whose result
        // says whether the record could be read.
        appliquer(
            b.Utilisateurs, type, genre, numero, d, t, [&](std::uint32_t x) { return b.TrouverUtilisateurParNumero(x); },
            [](const std::uint8_t* q, std::uint32_t m, TypeUtilisateur& r) { return LireUtilisateurEnClair(q, m, r); },
            [&](const TypeUtilisateur& r) { b.InsererUtilisateur(r); },
            [&](const TypeUtilisateur& r) { b.ModifierUtilisateur(r); }, [&] { b.SupprimerUtilisateurCourant(); });
        break;
    case DU_GroupeUtilisateurs:
        appliquer(
            b.Groupes, type, genre, numero, d, t, [&](std::uint32_t x) { return b.TrouverGroupeParNumero(x); },
            [](const std::uint8_t* q, std::uint32_t m, TypeGroupeUtilisateurs& r) {
                // DepuisOctets receives no length, so the size must be checked before the call.
                if (m < TAILLE_GROUPE)
                    return false;
                r = TypeGroupeUtilisateurs::DepuisOctets(q);
                return true;
            },
            [&](const TypeGroupeUtilisateurs& r) { b.InsererGroupe(r); },
            [&](const TypeGroupeUtilisateurs& r) { b.ModifierGroupe(r); }, [&] { b.SupprimerGroupeCourant(); });
        break;
    case DU_Affectation:
        appliquer(
            b.Affectations, type, genre, numero, d, t, [&](std::uint32_t x) { return b.TrouverAffectationParNumero(x); },
            [](const std::uint8_t* q, std::uint32_t m, TypeAffectation& r) {
                if (m < TAILLE_AFFECTATION)
                    return false;
                r = TypeAffectation::DepuisOctets(q);
                return true;
            },
            [&](const TypeAffectation& r) { b.InsererAffectation(r); },
            [&](const TypeAffectation& r) { b.ModifierAffectation(r); }, [&] { b.SupprimerAffectationCourante(); });
        break;
    // An unknown type ends here without a trace line and without calling avant or apres.
    default:
        break;
    }
}
