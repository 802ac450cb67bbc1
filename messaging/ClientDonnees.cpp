/*
 * Runs the client side of a data server session: it installs handlers on a TCP and a UDP object,
 * follows the server's announcements and logs in by steps. Each accepted answer sends the next
 * request: identification, then authentication, then login, and a successful login is reported
 * once the user tables have come in. The credentials, the drawn positions and the value announced
 * by the server are kept in the object because later steps need them. Lists are filled record by
 * record until an end message completes the wait. The derived class adds one-at-a-time synchronous
 * requests and a buffer for modification orders that arrive while they are held back.
 */
#include "messaging/ClientDonnees.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/AdresseIP.h"
#include "messaging/Identification.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/TraceSimple.h"
#include "platform/MessageLoop.h"
#include "platform/TerminationSignal.h"
#include "runtime/Journal.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// Overwrites a secret before it is released.
void effacerSecret(std::string& s)
{
    // The fill has to come before clear(): afterwards the length is zero and the range would cover
    // nothing.
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

} // namespace

// ---- TOlClient -----------------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TOlClient, TOlClientServeur)
QZ_DEFINIR_CLASSE_ABSTRAITE(TOlClientDonnees, TOlClient)

TOlClient::TOlClient()
{
    // The lambdas installed here capture this, which is why the destructor empties the callbacks
    // again.
    enregistrerMessages();
    Reinitialiser();
}

TOlClient::~TOlClient()
{
    // What waits on a fiber for this object ends its wait first.
    listeUtilisateurs_.end();
    tcp_->FinirVerificationVersion();
    // The connection goes down before this part of the object does: none of
    // the TCP object's callbacks may reach it afterwards.
    tcp_->SurRetenirOrdresModif = nullptr;
    tcp_->SurLibererOrdresModif = nullptr;
    tcp_->SurDebutRequete = nullptr;
    tcp_->SurFinRequete = nullptr;
    tcp_->RemplirHost = nullptr;
    tcp_->SurReceptionHostServeur = nullptr;
    tcp_->VerificationVersion = nullptr;
    tcp_->StreamDisponible = nullptr;
    tcp_->SurDesactivation = nullptr;
    tcp_->SurDeconnexion = nullptr;
    tcp_->Desactiver(MDA_Aucun, true);
    udp_->RemplirHost = nullptr;
    udp_->SurReceptionHostServeur = nullptr;
    udp_->SurServeursModifies = nullptr;
    udp_->SurDesactivation = nullptr;
    udp_->Desactiver(MDA_Aucun, true);
    effacerIdentifiants();
}

// Wipes the two passwords but leaves code_ and nom_ in place. It runs before new credentials are
// stored, at logout and at destruction; a handshake needs the passwords to be set again
// afterwards.
void TOlClient::effacerIdentifiants()
{
    effacerSecret(motDePasse_);
    effacerSecret(motDePasse2_);
}

// Called once, from the constructor. The public handlers are tested at the moment a message comes
// in, not here, so they may be assigned or removed at any time after construction.
void TOlClient::enregistrerMessages()
{
    TCommunicationTcpClient& t = *tcp_;
    t.SurDebutRequete = [this](TCommunicationTcpClient&, std::int32_t) {
        if (TraiterDebutRequete)
            TraiterDebutRequete(*this);
    };
    t.SurFinRequete = [this](TCommunicationTcpClient&, std::int32_t) {
        if (TraiterFinRequete)
            TraiterFinRequete(*this);
    };
    // Holding and releasing are decided by the TCP object; these two calls tell the owner of the
    // buffer to empty it at the start and to replay it at the end.
    t.SurRetenirOrdresModif = [this](TCommunicationTcpClient&) { DebutDiffererOrdresModif(); };
    t.SurLibererOrdresModif = [this](TCommunicationTcpClient&) { LibererOrdresModifEnAttente(); };
    t.RemplirHost = [this](TCommunicationIp&, std::int32_t id, TypeHostClient& host) { RemplirHostClient(id, host); };
    t.SurReceptionHostServeur = [this](TCommunicationIp&, std::int32_t id, const TypeEnvoiHostServeur& host) {
        return TraiterHostServeur(id, host, nullptr);
    };
    TCommunicationUdpClient& u = *udp_;
    u.RemplirHost = [this](TCommunicationIp&, std::int32_t id, TypeHostClient& host) { RemplirHostClient(id, host); };
    u.SurReceptionHostServeur = [this](TCommunicationIp&, std::int32_t id, const TypeEnvoiHostServeur& host) {
        // An announcement from a pair that is no longer known is dropped. A non-null source
        // address is what tells TraiterHostServeur that the announcement came over UDP.
        const TypePairUdp* pair = udp_->PairParId(id);
        if (!pair)
            return true;
        // Copied, because TraiterHostServeur may deactivate the UDP object while it still uses the
        // address.
        const TypeAdresseSocket source = pair->Adresse;
        return TraiterHostServeur(id, host, &source);
    };
    u.SurServeursModifies = [this](TCommunicationUdpClient&) {
        if (SurChangementServeursPresents)
            SurChangementServeursPresents(*this);
    };
    // A stream the server asks of this client: the user information always,
    // the base only while the server is in exclusive mode, which it is when
    // it announced so or while this client holds the mode it granted.
    t.StreamDisponible = [this](TypeGenreStream genre) {
        return genre == StreamInfosUtilisateur || tcp_->ModeExclusifServeur() || tcp_->ModeExclusifClient();
    };

    using Gest = bool (TOlClient::*)(const TypeInfosEchange&, std::uint32_t, const std::uint8_t*);
    // Adapts a three-argument member function to the wider callback. The member's own result is
    // discarded and true is returned, so a handler declared this way cannot signal anything
    // through its return value.
    const auto decl = [this, &t](std::uint32_t code, const char* nom, std::uint32_t min, std::uint32_t max, Gest g) {
        t.DeclarerMessage(code, nom, min, max,
                          [this, g](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                                    const std::uint8_t* p, std::uint32_t) {
                              (this->*g)(d, n, p);
                              return true;
                          });
    };
    const std::uint32_t illimite = 0xFFFFFFFFu;
    // The server can ask for a new login: the handshake restarts at its first step with the
    // credentials kept in the object. This depends on the passwords not having been erased by a
    // logout since.
    t.DeclarerMessage(CM_RECONNEXION, "CM_RECONNEXION", 0, 0,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t, const std::uint8_t*,
                             std::uint32_t) {
                          EnvoyerIdentification(IdentConnexion(), code_, motDePasse2_, nom_, motDePasse_);
                          return true;
                      });
    t.DeclarerMessage(CM_ENVOYER_PROFIL_SRV, "CM_ENVOYER_PROFIL_SRV", TAILLE_PROFIL_SERVEUR, TAILLE_PROFIL_SERVEUR,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p,
                             std::uint32_t) {
                          // The copy below reads exactly TAILLE_PROFIL_SERVEUR bytes, so any other
                          // length is ignored.
                          if (n != TAILLE_PROFIL_SERVEUR)
                              return true;
                          TypeProfilServeur profil;
                          std::copy(p, p + TAILLE_PROFIL_SERVEUR, profil.Octets.begin());
                          TBaseUtilisateurs& b = BaseUtilisateurs();
                          // Update or insert by number: a profile that is sent twice replaces the
                          // first one instead of adding a duplicate. Groups, users and assignments
                          // follow the same pattern.
                          if (b.TrouverProfilServeurParNumero(profil.Numero()))
                              b.ModifierProfilServeur(profil);
                          else
                              b.InsererProfilServeur(profil);
                          if (OnChangementUtilisateur)
                              OnChangementUtilisateur(*this);
                          return true;
                      });
    t.DeclarerMessage(CM_FIN_ENVOI_PROFILS_SRV, "CM_FIN_ENVOI_PROFILS_SRV", 0, 0,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t, const std::uint8_t*,
                             std::uint32_t) {
                          // The records came as separate messages before this one; this call ends
                          // the wait of the demand that asked for them. The end of the user
                          // information below works the same way.
                          tcp_->ReponseRecue();
                          return true;
                      });
    t.DeclarerMessage(CM_ENVOYER_PROFIL_UTIL, "CM_ENVOYER_PROFIL_UTIL", 0, illimite,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p,
                             std::uint32_t) {
                          TypeGroupeUtilisateurs g;
                          // The record has a variable length, hence the open upper bound in the
                          // declaration. One that cannot be read in full is traced and dropped,
                          // and the table stays as it was.
                          if (!LireGroupeCrypte(p, n, g)) {
                              TraceReseau().Tracer("CM_ENVOYER_PROFIL_UTIL : enregistrement incomplet", 1);
                              return true;
                          }
                          // Without this mark the group would be deleted again at the end of the
                          // list, when DemanderInfosUtilisateurs removes what was not received.
                          // The same holds for users and assignments.
                          g.Recu = true;
                          TBaseUtilisateurs& b = BaseUtilisateurs();
                          if (b.TrouverGroupeParNumero(g.Numero))
                              b.ModifierGroupe(g);
                          else
                              b.InsererGroupe(g);
                          if (OnChangementGroupeUtilisateurs)
                              OnChangementGroupeUtilisateurs(*this);
                          return true;
                      });
    t.DeclarerMessage(CM_ENVOYER_UTILISATEUR, "CM_ENVOYER_UTILISATEUR", 0, illimite,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p,
                             std::uint32_t) {
                          TypeUtilisateur u;
                          if (!LireUtilisateurCrypte(p, n, u)) {
                              TraceReseau().Tracer("CM_ENVOYER_UTILISATEUR : enregistrement incomplet", 1);
                              return true;
                          }
                          u.Recu = true;
                          TBaseUtilisateurs& b = BaseUtilisateurs();
                          if (b.TrouverUtilisateurParNumero(u.Numero))
                              b.ModifierUtilisateur(u);
                          else
                              b.InsererUtilisateur(u);
                          if (OnChangementUtilisateur)
                              OnChangementUtilisateur(*this);
                          return true;
                      });
    t.DeclarerMessage(CM_ENVOYER_AFFECTATION_UTIL, "CM_ENVOYER_AFFECTATION_UTIL", TAILLE_AFFECTATION,
                      TAILLE_AFFECTATION,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p,
                             std::uint32_t) {
                          if (n != TAILLE_AFFECTATION)
                              return true;
                          TypeAffectation a = TypeAffectation::DepuisOctets(p);
                          a.Recu = true;
                          TBaseUtilisateurs& b = BaseUtilisateurs();
                          if (b.TrouverAffectationParNumero(a.Numero))
                              b.ModifierAffectation(a);
                          else
                              b.InsererAffectation(a);
                          if (OnChangementUtilisateur)
                              OnChangementUtilisateur(*this);
                          return true;
                      });
    t.DeclarerMessage(CM_FIN_ENVOI_INFOS_UTILISATEURS, "CM_FIN_ENVOI_INFOS_UTILISATEURS", 0, 0,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t, const std::uint8_t*,
                             std::uint32_t) {
                          tcp_->ReponseRecue();
                          return true;
                      });
    // The lower bounds matter to the handlers: ReponseIdentification reads p[36] before it looks
    // at n, and ReponseAuthentification computes n - 56 in unsigned arithmetic, which would wrap
    // for a shorter message. Change these numbers together with the offsets used there.
    decl(CM_REPONDRE_IDENTIFICATION, "CM_REPONDRE_IDENTIFICATION", 39, 539, &TOlClient::ReponseIdentification);
    decl(CM_REPONDRE_AUTHENTIFICATION, "CM_REPONDRE_AUTHENTIFICATION", 59, 559, &TOlClient::ReponseAuthentification);
    decl(CM_REPONDRE_LOGIN, "CM_REPONDRE_LOGIN", 2, 2, &TOlClient::ReponseLogin);
    decl(CM_ENVOYER_ORDRE_MODIF, "CM_ENVOYER_ORDRE_MODIF", 0, illimite, &TOlClient::RecevoirOrdreModif);
    decl(CM_ENVOYER_ORDRES_MODIFS, "CM_ENVOYER_ORDRES_MODIFS", 0, illimite, &TOlClient::RecevoirOrdresModifs);
    decl(CM_ENVOYER_ORDRE_MODIF_UTIL, "CM_ENVOYER_ORDRE_MODIF_UTIL", 0, illimite,
         &TOlClient::RecevoirOrdreModifUtilisateur);
    decl(CM_REPONDRE_DEM_MODE_EXCLUSIF, "CM_REPONDRE_DEM_MODE_EXCLUSIF", 1, 1, &TOlClient::ReponseDemandeModeExclusif);
    decl(CM_REPONDRE_LIB_MODE_EXCLUSIF, "CM_REPONDRE_LIB_MODE_EXCLUSIF", 1, 1,
         &TOlClient::ReponseLiberationModeExclusif);
    decl(CM_MODE_EXCLUSIF_MODIFIE, "CM_MODE_EXCLUSIF_MODIFIE", TAILLE_MODE_EXCLUSIF, TAILLE_MODE_EXCLUSIF,
         &TOlClient::ModeExclusifModifie);
    decl(CM_VERROU_MODE_EXCLUSIF_MODIFIE, "CM_VERROU_MODE_EXCLUSIF_MODIFIE", 2, 2,
         &TOlClient::VerrouModeExclusifModifie);
}

// Switches the check made by the TCP object through its callback. Passing false does not disable
// the check in TraiterHostServeur, which compares versions whenever an announcement comes over
// TCP.
void TOlClient::DefinirVerificationVersionALaConnexion(bool active)
{
    if (active)
        tcp_->VerificationVersion = [this](TCommunicationTcpClient&, const TypeVersion& v) {
            return VerifierVersionServeur(v);
        };
    else
        tcp_->VerificationVersion = nullptr;
}

// Remembers the configured ports so that Reinitialiser can bring them back, even after an
// automatic connection has replaced the TCP port with the announced one.
void TOlClient::Charge()
{
    portTcpCharge_ = tcp_->PortServeur;
    portUdpCharge_ = udp_->PortServeur;
}

void TOlClient::InitialiserPorts()
{
    TOlClientServeur::InitialiserPorts();
}

// The saved ports are written last so that they win over whatever InitialiserPorts has set.
void TOlClient::Reinitialiser()
{
    InitialiserPorts();
    tcp_->PortServeur = portTcpCharge_;
    udp_->PortServeur = portUdpCharge_;
}

bool TOlClient::VerifierVersionServeur(const TypeVersion& v) const
{
    if (OnVerifierVersionServeur)
        return OnVerifierVersionServeur(v);
    for (int i = 0; i < 3; ++i)
        if (v.Parties[static_cast<size_t>(i)] != VersionLocale.Parties[static_cast<size_t>(i)])
            return false;
    return true;
}

// A null sourceUdp means the announcement came over TCP. The result is false when the automatic
// connection took over; otherwise it is the handler's answer, or true when there is no handler.
bool TOlClient::TraiterHostServeur(std::int32_t id, const TypeEnvoiHostServeur& host,
                                   const TypeAdresseSocket* sourceUdp)
{
    if (!sourceUdp) {
        // Over TCP: the version is checked first.
        const TypeVersion v = VersionDepuisOctets(
            std::string_view(reinterpret_cast<const char*>(host.data() + HOST_SRV_VERSION), TailleTypeVersion));
        if (!VerifierVersionServeur(v)) {
            TraceReseau().Tracer("TOlClient.TraiterHostServeur : version du serveur incompatible", 1);
            // The connection is closed before anything from the announcement is stored, and
            // SurReceptionHostServeur is not called.
            Desactiver(MDA_VersionsIncompatibles);
            return true;
        }
    }
    // Kept for EnvoyerLogin, which sends it back to the server as the first four bytes of the
    // login request.
    valeurServeur_ = LireI32(host.data() + HOST_SRV_VALEUR);
    if (sourceUdp && ConnexionTcpAutomatique) {
        const auto configuree = TIPAddress::Parse(AdresseIpServeur());
        const TIPAddress source = TIPAddress::DepuisHote(sourceUdp->Adresse);
        // Only the host part is compared, since the source port of a datagram says nothing about
        // the configured server. A configured address that does not parse counts as no match, so
        // no automatic connection is made.
        if (configuree && configuree->Hote() == source.Hote()) {
            // The port comes from the announcement but the address comes from the datagram's
            // source. Both must be in place before Activer. UDP is shut down once TCP has been
            // started.
            tcp_->PortServeur = std::to_string(LireU16(host.data() + HOST_SRV_PORT_TCP));
            tcp_->AdresseServeur = source.ToString();
            tcp_->Activer();
            udp_->Desactiver(MDA_Aucun, false);
            return false;
        }
        TraceReseau().Tracer("TOlClient.TraiterHostServeur : serveur " + source.ToString() +
                                 " hors de l'adresse configur\xE9" "e, pas de connexion automatique",
                             1);
    }
    return SurReceptionHostServeur ? SurReceptionHostServeur(*this, id, host) : true;
}

// The handler runs first, so what it writes to byte 0 or to the name field starting at byte 1 is
// overwritten here. The remaining bytes are left as the handler set them.
void TOlClient::RemplirHostClient(std::int32_t id, TypeHostClient& host)
{
    if (RemplirHost)
        RemplirHost(*this, id, host);
    host[0] = GenreApplication();
    PoserChaineCourte(host.data() + 1, tcp_->NomHoteLocal.substr(0, 31), 31);
}

// A call for another connection identifier changes nothing. The code is cut to 3 characters and
// the name to 30; the handshake keys are built from these shortened values.
void TOlClient::DefinirIdentifiants(std::int32_t identConnexion, const std::string& code,
                                    const std::string& motDePasse2, const std::string& nom,
                                    const std::string& motDePasse)
{
    if (identConnexion != IdentConnexion())
        return;
    // This wipes the passwords before the arguments are read, so no argument may refer to
    // motDePasse_ or motDePasse2_. Callers that pass the members must copy them first, as
    // EnvoyerIdentification does.
    effacerIdentifiants();
    code_ = code.substr(0, 3);
    nom_ = nom.substr(0, 30);
    motDePasse_ = MotDePasseStocke(motDePasse);
    motDePasse2_ = MotDePasseStocke(motDePasse2);
}

// First step of the handshake. The answer arrives in ReponseIdentification, which continues from
// the state stored here.
void TOlClient::EnvoyerIdentification(std::int32_t identConnexion, const std::string& code,
                                      const std::string& motDePasse2, const std::string& nom,
                                      const std::string& motDePasse)
{
    // Copies: the stored credentials may be the arguments themselves.
    const std::string c = code, p2 = motDePasse2, n = nom, p = motDePasse;
    DefinirIdentifiants(identConnexion, c, p2, n, p);
    // Drawn anew for each attempt and kept in the object: ReponseIdentification needs the same
    // positions to build its reply to the challenge.
    positions_ = TirerPositionsIdentification();
    // The key is built from the stored code and name, not from the arguments, so that the
    // shortening is already applied. No password goes into this key; the passwords enter in the
    // next step.
    const TOctets bloc =
        TClassCryptageClientServeur::Chiffrer(CleIdentification(code_, nom_), positions_.data(), positions_.size());
    tcp_->EnvoyerOrdre(tcp_->DestinationParDefaut(), CM_DEMANDER_IDENTIFICATION,
                       static_cast<std::uint32_t>(bloc.size()), bloc.data());
    etapeLogin(CM_DEMANDER_IDENTIFICATION);
}

void TOlClient::etapeLogin(std::uint32_t code)
{
    if (SurEtapeLogin)
        SurEtapeLogin(*this, code);
}

// The code passed on names the request that failed, not the answer received. The status is the
// server's own nonzero byte, or EtapeIllisible when the answer could not be used. With the
// positions zeroed, a new attempt has to start again from EnvoyerIdentification. The connection is
// not closed here.
void TOlClient::etapeRefusee(std::uint32_t code, int statut)
{
    // The handshake stops here: nothing more is sent on this step.
    positions_.fill(0);
    if (SurEtapeLoginRefusee)
        SurEtapeLoginRefusee(*this, code, statut);
}

// Expects a number at offset 32, a status at 36 and an encrypted block from 37 that stops two
// bytes before the end. With n = 71 the block is 71 - 39 = 32 bytes, at offsets 37 to 68, and the
// bytes at 69 and 70 are not used.
bool TOlClient::ReponseIdentification(const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p)
{
    // Tested before the length, because a refusal need not carry a block.
    if (p[36] != 0) {
        etapeRefusee(CM_DEMANDER_IDENTIFICATION, p[36]);
        return true;
    }
    // Lengths of 39 and 40 leave a block of 0 or 1 byte, which cannot hold a challenge. The test
    // also keeps n - 39 below from wrapping.
    if (n <= 40) {
        etapeRefusee(CM_DEMANDER_IDENTIFICATION, EtapeIllisible);
        return true;
    }
    // Not used in the handshake itself; it is handed to SurReponseLogin when the login ends.
    identEtendu_ = LireU32(p + 32);
    std::string k2 = CleAuthentification(code_, motDePasse_, nom_, motDePasse2_);
    TOctets defi;
    // The digest is not checked at this step: a wrong password shows in the
    // server's next answer.
    TClassCryptageClientServeur::Dechiffrer(k2, p + 37, n - 39, defi);
    // The size is the one thing checked on the decrypted challenge: ConstruireReponseDefi is given
    // a bare pointer and no length. From here on each way out must also erase k2.
    if (defi.size() != 16) {
        effacerSecret(k2);
        etapeRefusee(CM_DEMANDER_IDENTIFICATION, EtapeIllisible);
        return true;
    }
    const std::array<std::uint8_t, 32> reponse = ConstruireReponseDefi(positions_, defi.data());
    // The reply fills the first 32 bytes and fresh random bytes the last 16, 48 in all, so the
    // encrypted content differs from one attempt to the next.
    std::array<std::uint8_t, 48> clair{};
    std::copy(reponse.begin(), reponse.end(), clair.begin());
    TirerOctetsAleatoires(clair.data() + 32, 16);
    const TOctets bloc = TClassCryptageClientServeur::Chiffrer(k2, clair.data(), clair.size());
    // Once the encrypted block exists, the plain reply, the challenge and the key are no longer
    // needed, so they are overwritten before the send.
    std::fill(clair.begin(), clair.end(), 0);
    std::fill(defi.begin(), defi.end(), 0);
    effacerSecret(k2);
    tcp_->EnvoyerOrdre(tcp_->DestinationParDefaut(), CM_DEMANDER_AUTHENTIFICATION,
                       static_cast<std::uint32_t>(bloc.size()), bloc.data());
    etapeLogin(CM_DEMANDER_AUTHENTIFICATION);
    return true;
}

// Second step: a status at offset 0, the length of an encrypted block at 52 and the block itself
// from 56. The block holds the key for the rest of the session.
bool TOlClient::ReponseAuthentification(const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p)
{
    if (p[0] != 0) {
        etapeRefusee(CM_DEMANDER_AUTHENTIFICATION, p[0]);
        return true;
    }
    const std::int32_t l = LireI32(p + 52);
    // The length comes from the message, so it is held against the bytes really present: with n =
    // 88 up to 32 are accepted and 33 is refused. The sign is tested before the cast, since a
    // negative value would become a huge unsigned one.
    if (l < 0 || static_cast<std::uint32_t>(l) > n - 56) {
        etapeRefusee(CM_DEMANDER_AUTHENTIFICATION, EtapeIllisible);
        return true;
    }
    // Derived a second time rather than kept between the two steps, so the key does not stay in
    // memory while the answer is awaited.
    std::string k2 = CleAuthentification(code_, motDePasse_, nom_, motDePasse2_);
    TOctets cle;
    const bool ok = TClassCryptageClientServeur::Dechiffrer(k2, p + 56, static_cast<std::size_t>(l), cle);
    effacerSecret(k2);
    // Unlike in the previous step, the result of Dechiffrer counts here: these 16 bytes become the
    // session key.
    if (!ok || cle.size() != 16) {
        std::fill(cle.begin(), cle.end(), 0);
        etapeRefusee(CM_DEMANDER_AUTHENTIFICATION, EtapeIllisible);
        return true;
    }
    TypeModeEchange mode;
    mode.Mode = 2;
    mode.Cle.assign(cle.begin(), cle.end());
    std::fill(cle.begin(), cle.end(), 0);
    // Sets the same mode for sending and receiving. It has to come before EnvoyerLogin, so that
    // the login request already goes out under the new key.
    tcp_->DefinirModesEchange(mode, mode);
    effacerSecret(mode.Cle);
    EnvoyerLogin(IdentConnexion(), StatutDemande);
    return true;
}

// Third step: eight bytes, the server's announced value followed by valeur. The identifier
// argument is not used; the order goes to the default destination.
void TOlClient::EnvoyerLogin(std::int32_t, std::uint32_t valeur)
{
    std::uint8_t charge[8];
    PoserU32(charge, static_cast<std::uint32_t>(valeurServeur_));
    PoserU32(charge + 4, valeur);
    tcp_->EnvoyerOrdre(tcp_->DestinationParDefaut(), CM_DEMANDER_LOGIN, 8, charge);
    etapeLogin(CM_DEMANDER_LOGIN);
}

// A refusal is reported at once, without asking for the user list. A success is reported from the
// fiber, after the list is complete, so a caller told of success can rely on the tables.
bool TOlClient::ReponseLogin(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p)
{
    if (n != 2)
        return true;
    const auto statut = static_cast<TypeStatutConnection>(p[0]);
    const auto resultat = static_cast<TypeResultatReponseLogin>(p[1]);
    if (resultat != LoginOk) {
        if (SurReponseLogin)
            SurReponseLogin(d.IdConnexion, identEtendu_, statut, resultat);
        return true;
    }
    etapeLogin(CM_DEMANDER_INFOS_UTILISATEURS);
    // The list is awaited on a fiber: the login ends once it has come,
    // whatever window is open by then.
    listeUtilisateurs_.start([this, id = d.IdConnexion, statut, resultat] {
        if (!DemanderInfosUtilisateurs()) {
            // Success is never reported on incomplete user tables: the
            // session is closed instead, and the disconnection events tell
            // the caller.
            TraceReseau().Tracer("TOlClient.ReponseLogin : informations utilisateurs non re\xE7ues", 1);
            // After a time limit listeNonRecue has already closed the connection; the test avoids
            // closing it twice.
            if (tcp_->Actif())
                Desactiver(MDA_Aucun);
            return;
        }
        if (SurReponseLogin)
            SurReponseLogin(id, identEtendu_, statut, resultat);
    });
    return true;
}

// An identifier of 0 keeps that of the default destination. Here the logout is an order like any
// other and does not close the connection; the passwords are erased, so a later handshake needs
// new ones.
void TOlClient::Deconnecter(std::int32_t identConnexion)
{
    TypeInfosEchange d = tcp_->DestinationParDefaut();
    if (identConnexion != 0)
        d.IdConnexion = identConnexion;
    tcp_->EnvoyerOrdre(d, CM_DEMANDER_LOGOUT);
    tcp_->EffacerModesExclusifs();
    effacerIdentifiants();
}

// The table is recreated before the order goes out, so after a failure it holds just the profiles
// that arrived, possibly none.
bool TOlClient::DemanderProfilsServeurs()
{
    BaseUtilisateurs().RecreerProfilsServeurs();
    const bool ok = tcp_->EnvoyerOrdreSynchrone(tcp_->DestinationParDefaut(), CM_DEMANDER_PROFILS_SRV,
                                                ParametresClientServeur::DelaiRequeteSynchrone());
    if (!ok)
        listeNonRecue("Liste des profils serveur");
    return ok;
}

// Returns whether the order was sent, not whether the list came; that is told to fin. If the send
// fails the existing profiles are kept. Recreating the table after the send requires that no
// answer is handled in between, since its profiles would be lost.
bool TOlClient::DemanderProfilsServeursDiffere(std::function<void(bool)> fin)
{
    const bool envoye = tcp_->EnvoyerOrdreDiffere(
        tcp_->DestinationParDefaut(), CM_DEMANDER_PROFILS_SRV, ParametresClientServeur::DelaiRequeteSynchrone(),
        [this, fin = std::move(fin)](bool ok, bool delaiDepasse) {
            // The time limit flag comes with the callback, so it belongs to this demand; the
            // one-argument overload would read it from the TCP object instead.
            if (!ok)
                listeNonRecue("Liste des profils serveur", delaiDepasse);
            if (fin)
                fin(ok);
        });
    // Recreated once the order is gone: the profiles that come are this
    // list's.
    if (envoye)
        BaseUtilisateurs().RecreerProfilsServeurs();
    return envoye;
}

// Marks all entries as not received, lets the incoming records set the mark again, then removes
// the rest. With users 5 and 7 in the table and 5 and 8 sent, 5 is updated, 8 added and 7 removed.
// On failure nothing is removed, because a missing record may simply not have arrived.
bool TOlClient::DemanderInfosUtilisateurs()
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    b.MarquerNonRecus();
    const bool ok = tcp_->EnvoyerOrdreSynchrone(tcp_->DestinationParDefaut(), CM_DEMANDER_INFOS_UTILISATEURS,
                                                ParametresClientServeur::DelaiRequeteSynchrone());
    if (ok)
        b.SupprimerNonRecus();
    else
        listeNonRecue("Informations utilisateurs");
    return ok;
}

void TOlClient::listeNonRecue(const std::string& liste) { listeNonRecue(liste, tcp_->DelaiDepasse()); }

void TOlClient::listeNonRecue(const std::string& liste, bool delaiDepasse)
{
    // The end of a list carries nothing that names the demand: one that came
    // late would end the next wait. After a time limit the connection goes.
    if (delaiDepasse) {
        Journaliser(NiveauJournal::Avertissement,
                    Format("%s non re\xE7ue : pas de fin de liste du serveur de donn\xE9" "es %s ; la connexion est "
                           "ferm\xE9" "e.",
                           {liste, TexteAttenteDepassee(tcp_->DureeDerniereAttente(),
                                                        tcp_->DureeImbriqueeDerniereAttente(),
                                                        ParametresClientServeur::DelaiRequeteSynchrone())}));
        if (tcp_->Actif())
            Desactiver(MDA_Aucun);
    } else if (!platform::MessageLoop::quitRequested() && !platform::TerminationSignal::pending()) {
        // (The program's end, or its stop signal, closes the connection
        // too: that is no loss. A data server stopped by the same Ctrl-C
        // may close it before the loop has handled the signal.)
        Journaliser(NiveauJournal::Avertissement,
                    liste + " non re\xE7ue : la connexion au serveur de donn\xE9" "es est perdue.");
    }
}

void TOlClient::DemanderStream(TypeGenreStream genre)
{
    tcp_->DemanderStream(tcp_->DestinationParDefaut(), genre);
}

bool TOlClient::SignalerFermetureBase(std::uint8_t valeur)
{
    return tcp_->EnvoyerAdministration(CM_SIGNALER_FERMETURE_BASE, &valeur, 1, true);
}

// The block starts zeroed and is filled at fixed offsets: addressing at 0, identifier at 8, time
// at 24, text at 32, parameter at 288. The text field thus has 256 bytes of room, one more than
// the 255 characters allowed.
void TOlClient::EnvoyerMessage(std::int32_t identConnexion, std::uint8_t adressage, const std::string& texte,
                               std::int32_t parametre)
{
    std::array<std::uint8_t, TAILLE_MESSAGE_STR> m{};
    m[0] = adressage;
    PoserU32(m.data() + 8, static_cast<std::uint32_t>(identConnexion));
    PoserR64(m.data() + 24, Now());
    PoserChaineCourte(m.data() + 32, texte, 255);
    PoserU32(m.data() + 288, static_cast<std::uint32_t>(parametre));
    EnvoyerMessageBrut(m.data());
}

void TOlClient::EnvoyerMessageConnexion(std::int32_t identConnexion, const std::string& texte)
{
    EnvoyerMessage(identConnexion, 0, texte, 0);
}

// Addresses by user code instead of by connection: the code goes to offset 16, cut to 3
// characters, and the identifier at offset 8 stays 0.
void TOlClient::EnvoyerMessageUtilisateur(const std::string& code, const std::string& texte)
{
    std::array<std::uint8_t, TAILLE_MESSAGE_STR> m{};
    PoserR64(m.data() + 24, Now());
    PoserChaineCourte(m.data() + 16, code, 3);
    PoserChaineCourte(m.data() + 32, texte, 255);
    EnvoyerMessageBrut(m.data());
}

// afficher is passed by reference so that the handler can change it; RequeteSynchrone hands the
// same variable to ApresEchangeSynchrone when the exchange is over.
void TOlClient::AvantEchangeSynchrone(bool& afficher)
{
    if (OnPreRequeteAuServeur)
        OnPreRequeteAuServeur(*this, afficher);
}

void TOlClient::ApresEchangeSynchrone(bool& afficher)
{
    if (OnPostRequeteAuServeur)
        OnPostRequeteAuServeur(*this, afficher);
}

// The length is tested first, so the read at offset 8 stays inside the block. The number found
// there is used as a filter: 0 lets the message through, as does this client's own identifier;
// otherwise the message is dropped.
bool TOlClient::MessageDuServeur(const TypeInfosEchange& d, const std::uint8_t* p, std::uint32_t n)
{
    if (n != TAILLE_MESSAGE_STR)
        return true;
    const std::int32_t expediteur = LireI32(p + 8);
    if (expediteur != 0 && expediteur != IdentConnexion())
        return true;
    return TOlClientServeur::MessageDuServeur(d, p, n);
}

// Decides by d.Genre whether this client runs the order. For a client with identifier 12, an order
// of genre 2 carrying 12 runs and one carrying 15 does not; with genre 3 or 4 it is the reverse.
// Genres 0 and 1 run regardless, and unknown ones are skipped. A skipped order still returns true.
bool TOlClient::RecevoirOrdre(const TypeInfosEchange& d, const std::string& nomClasse, const std::uint8_t* p,
                              std::uint32_t n)
{
    bool executer = false;
    switch (d.Genre) {
    case 0:
    case 1:
        executer = true;
        break;
    case 2:
        executer = d.IdConnexion == IdentConnexion();
        break;
    case 3:
    case 4:
        executer = d.IdConnexion != IdentConnexion();
        break;
    default:
        break;
    }
    if (!executer)
        return true;
    return TOlClientServeur::RecevoirOrdre(d, nomClasse, p, n);
}

// The handler is told before the behaviour changes. When the mode is granted, the default
// interlocutor is switched to local execution, provided it is a TInterlocuteurReseau; a refusal
// leaves it as it is.
bool TOlClient::ReponseDemandeModeExclusif(const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p)
{
    if (n != 1)
        return true;
    const bool retour = p[0] != 0;
    if (SurReponseDemandeModeExclusif)
        SurReponseDemandeModeExclusif(*this, retour);
    if (retour)
        if (auto* i = dynamic_cast<TInterlocuteurReseau*>(TGestionnaireTypesInterlocuteur::InterlocuteurParDefaut()))
            i->DefinirComportement(TComportementLocal::Instance());
    return true;
}

// The counterpart of the demand: on success the default interlocutor goes back to sending
// requests.
bool TOlClient::ReponseLiberationModeExclusif(const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p)
{
    if (n != 1)
        return true;
    const bool retour = p[0] != 0;
    if (SurReponseLiberationModeExclusif)
        SurReponseLiberationModeExclusif(*this, retour);
    if (retour)
        if (auto* i = dynamic_cast<TInterlocuteurReseau*>(TGestionnaireTypesInterlocuteur::InterlocuteurParDefaut()))
            i->DefinirComportement(TComportementEnvoiRequete::Instance());
    // Done last, so that the behaviour has already been switched when the waiting caller resumes.
    // A refusal ends the wait too, as a failure, instead of letting it run to its time limit.
    if (retour)
        tcp_->ReponseRecue();
    else
        tcp_->ReponseEchouee();
    return true;
}

bool TOlClient::ModeExclusifModifie(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p)
{
    if (n != TAILLE_MODE_EXCLUSIF)
        return true;
    // The details are filled in before ChangerModeExclusif, so they describe the new state by the
    // time the change is applied.
    auto& det = tcp_->DetailsExclusif;
    det.Valider = p[2];
    det.Action = static_cast<TypeActionExclusive>(p[3]);
    det.IdDemandeur = LireI32(p + 4);
    det.InfosDemandeur = LireChaineCourte(p + 8, LONGUEUR_MAX_INFOS_DEMANDEUR);
    tcp_->ChangerModeExclusif(p[1] != 0, static_cast<TypeGenreProcess>(p[0]), d.IdConnexion);
    return true;
}

bool TOlClient::VerrouModeExclusifModifie(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p)
{
    if (n != 2)
        return true;
    tcp_->ChangerVerrouModeExclusif(p[1] != 0, static_cast<TypeGenreProcess>(p[0]), d.IdConnexion);
    return true;
}

bool TOlClient::RecevoirOrdreModif(const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p)
{
    if (TraiterOrdreModif)
        TraiterOrdreModif(*this, p, n);
    return true;
}

// Splits a batch into items, each a four-byte length followed by that many bytes, and passes them
// one by one to RecevoirOrdreModif, so that held orders are buffered separately. With n = 15, a
// first length of 5 takes 9 bytes; if the next length says 10, just 2 bytes follow it, and the
// remaining 6 are reported as ignored.
bool TOlClient::RecevoirOrdresModifs(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p)
{
    std::uint32_t reste = n;
    const std::uint8_t* q = p;
    while (reste >= 4) {
        const std::uint32_t l = LireU32(q);
        q += 4;
        reste -= 4;
        if (reste < l) {
            reste += 4; // a truncated item and what follows are dropped, its length too
            break;
        }
        RecevoirOrdreModif(d, l, q);
        q += l;
        reste -= l;
    }
    // Also reached when 1 to 3 bytes are left over, too few for a length. The items before them
    // have already been handed on.
    if (reste != 0)
        ordreModifPerdu(Format("TOlClient.RecevoirOrdresModifs : ordre tronqu\xE9, %d octet(s) ignor\xE9(s)",
                               {static_cast<std::int64_t>(reste)}));
    return true;
}

void TOlClient::ordreModifPerdu(const std::string& raison)
{
    TraceReseau().Tracer(raison, 1);
    if (SurOrdreModifPerdu)
        SurOrdreModifPerdu(*this, raison);
}

// The order is applied before the handler is called, so the handler runs after the local change
// and receives the same bytes.
bool TOlClient::RecevoirOrdreModifUtilisateur(const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p)
{
    AppliquerOrdreModifUtilisateur(p, n);
    if (TraiterOrdreModifUtilisateur)
        TraiterOrdreModifUtilisateur(*this, p, n);
    return true;
}

// ---- TOlClientDonnees --------------------------------------------------------------

TOlClientDonnees::TOlClientDonnees() = default;

TOlClientDonnees::~TOlClientDonnees() = default;

void TOlClientDonnees::DefinirIdentifiants(std::int32_t, const std::string& code, const std::string& motDePasse2,
                                           const std::string& nom, const std::string& motDePasse)
{
    // Stored whatever the connection identifier.
    TOlClient::DefinirIdentifiants(IdentConnexion(), code, motDePasse2, nom, motDePasse);
}

void TOlClientDonnees::Deconnecter(std::int32_t identConnexion)
{
    TOlClient::Deconnecter(identConnexion);
    // The logout above has gone out under the session's mode, and what is sent afterwards uses the
    // default one. The receiving mode is kept, so that messages the server still sends under the
    // session key can be read.
    TypeModeEchange envoi;   // plain
    tcp_->DefinirModesEchange(envoi, tcp_->ModeReception());
}

// Sends one request and waits for its answer. True means an answer came in time with a nonzero
// code and, if a buffer was given, its data fitted. After false, issueDerniereRequete_ tells
// whether the request was not sent, was answered or stayed without an answer; in the last case the
// server may have carried it out.
bool TOlClientDonnees::RequeteSynchrone(std::uint32_t requete, std::uint32_t valeur, std::uint32_t taille,
                                        const void* parametre, bool& afficherAttente, void* reponse,
                                        std::uint32_t tailleReponse)
{
    // Set first, so that each early return below leaves it as not sent.
    issueDerniereRequete_ = IssueRequete::NonEnvoyee;
    if (!tcp_->Actif())
        return false;
    // The program ends (its stop cut the wait of a request short): a change
    // asked from now on is not sent, so that it is not made for a caller
    // that is told it may not have been.
    if (platform::MessageLoop::quitRequested())
        return false;
    // Behind the exchange of a call suspended in its wait, if one is under
    // way; the connection or the program's run may have ended meanwhile.
    if (!prendreEchange())
        return false;
    if (!tcp_->Actif() || platform::MessageLoop::quitRequested()) {
        // The exchange was taken by prendreEchange, so it must be given back on this way out as
        // well; otherwise later requests would find it occupied.
        occupe_ = false;
        return false;
    }
    attente_ = Attente::Requete;
    AvantEchangeSynchrone(afficherAttente);
    // Cleared after the handler has run and just before the send, so nothing left from an earlier
    // exchange can pass for the answer to this one.
    reponseArrivee_ = false;
    reponseRecue_ = false;
    codeReponse_ = 0;
    avecDonnees_ = false;
    donneesReponse_.clear();
    longueurDerniereReponse_ = 0;

    tcp_->EnvoyerRequete(tcp_->DestinationParDefaut(), requete, valeur, taille, parametre);
    const bool dansLesTemps = attendreReponse(ParametresClientServeur::DelaiRequete(requete));
    if (delaiDepasse_)
        abandonnerConnexion(Format("Requ\xEAte 0x%x", {static_cast<std::int64_t>(requete)}));
    // An answer whose code is 0 counts as answered here, although the method then returns false:
    // the request was received but did not succeed.
    issueDerniereRequete_ = dansLesTemps && reponseRecue_ ? IssueRequete::Repondue : IssueRequete::SansReponse;

    bool resultat = dansLesTemps && reponseArrivee_ && codeReponse_ != 0;
    if (!dansLesTemps)
        TraceReseau().TracerFormat("RequeteSynchrone %x : pas de r\xE9ponse", {static_cast<int>(requete)}, 1);
    if (resultat && avecDonnees_) {
        // Recorded before the size test and even without a buffer, so the caller can learn the
        // length needed. With room for 100 bytes and an answer of 120, the buffer is left
        // untouched, the result is false and the recorded length is 120.
        longueurDerniereReponse_ = static_cast<std::uint32_t>(donneesReponse_.size());
        if (reponse) {
            if (donneesReponse_.size() > tailleReponse) {
                TraceReseau().TracerFormat("RequeteSynchrone %x : r\xE9ponse trop longue (%d octets)",
                                           {static_cast<int>(requete), static_cast<int>(donneesReponse_.size())}, 1);
                resultat = false;
            } else {
                std::memcpy(reponse, donneesReponse_.data(), donneesReponse_.size());
            }
        }
    }
    avecDonnees_ = false;
    donneesReponse_.clear();
    // The handler runs while the exchange is still taken; occupe_ is released after it.
    ApresEchangeSynchrone(afficherAttente);
    occupe_ = false;
    return resultat;
}

// The TCP connection is brought down before the inherited handling runs, which therefore finds it
// already inactive.
void TOlClientDonnees::DeconnexionApplicatifRecue(std::int32_t id, TypeModeDeconnexionApplicatif cause,
                                                  double parametre)
{
    if (tcp_->Actif())
        tcp_->Desactiver(MDA_Aucun, true);
    TOlClient::DeconnexionApplicatifRecue(id, cause, parametre);
}

void TOlClientDonnees::DifererOrdresModif()
{
    tcp_->RetenirOrdresModif();
}

void TOlClientDonnees::LibererOrdresModif()
{
    tcp_->LibererOrdresModif();
}

// While orders are held, their bytes are appended to tampon_ and their sizes to longueurs_. The
// two must change together: the sum of the sizes equals the size of the buffer, and the replay
// cuts it up by them. The bytes are copied, since the message does not outlive the call.
bool TOlClientDonnees::RecevoirOrdreModif(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p)
{
    if (!tcp_->RetenueOrdresModif())
        return TOlClient::RecevoirOrdreModif(d, n, p);
    // An order that fills the buffer exactly to the limit is still accepted. One that goes beyond
    // is reported as lost, while those already held are kept.
    if (tampon_.size() + n > TailleMaxOrdresEnAttente) {
        ordreModifPerdu("TOlClientDonnees.RecevoirOrdreModif : trop d'ordres en attente, ordre ignor\xE9");
        return true;
    }
    tampon_.insert(tampon_.end(), p, p + n);
    longueurs_.push_back(n);
    return true;
}

// Orders held from the ended connection are dropped and not replayed in the next one.
void TOlClientDonnees::TcpDesactive()
{
    TOlClient::TcpDesactive();
    tampon_.clear();
    longueurs_.clear();
}

void TOlClientDonnees::DebutDiffererOrdresModif()
{
    tampon_.clear();
    longueurs_.clear();
}

// Replays the held orders in the order they arrived. They go straight to the handler and not
// through RecevoirOrdreModif, which would buffer them again if the handler had started a new hold.
void TOlClientDonnees::LibererOrdresModifEnAttente()
{
    // Taken out first: a handler may hold orders again.
    std::vector<std::uint8_t> tampon = std::move(tampon_);
    std::vector<std::uint32_t> longueurs = std::move(longueurs_);
    // A vector that has been moved from is valid but its content is not specified, so both are
    // cleared explicitly before new orders can be added.
    tampon_.clear();
    longueurs_.clear();
    std::size_t position = 0;
    for (std::uint32_t l : longueurs) {
        // The position advances by the size of each order: sizes 3 and 5 give the bytes 0 to 2 and
        // then 3 to 7. An order of size 0 gives an empty block and is still passed on.
        std::vector<std::uint8_t> bloc(tampon.begin() + static_cast<long>(position),
                                       tampon.begin() + static_cast<long>(position + l));
        position += l;
        if (TraiterOrdreModif)
            TraiterOrdreModif(*this, bloc.data(), l);
    }
}
