/*
 * Dispatches received protocol messages through a table keyed by code, and frames the outgoing
 * ones for a transport that derived classes supply. LireMessages takes frames from the queue one
 * at a time and gives each to TraiterOrdreReseau, which checks the payload size and calls the
 * handler. All senders end in envoyerMessage and the virtual EnvoyerDonnees. Activer and
 * Desactiver put the request and notification events around the virtual operations that do the
 * switching, and actif_ also controls the read loop.
 */
#include "messaging/CommunicationIp.h"

#include "messaging/TraceSimple.h"
#include "platform/TcpSocket.h"

#include <algorithm>
#include <cstring>

TCommunicationIp::TCommunicationIp(TypeTransport transport) : transport_(transport)
{
    NomHoteLocal = platform::localHostName().substr(0, LONGUEUR_MAX_NOM_HOTE);
    // The handlers call the virtual operations at dispatch time, so the
    // overrides of the actual class apply.
    DeclarerMessage(CM_DEMANDER_HOST, "CM_DEMANDER_HOST", 0, 0,
                    [this](const TypeAdresseSocket& e, const TypeInfosEchange& d, std::uint32_t, const std::uint8_t*,
                           std::uint32_t) { return TraiterDemanderHost(e, d); });
    // These bounds admit shorter payloads than the full record, so an override must test the
    // length before it reads all 361 bytes.
    DeclarerMessage(CM_ENVOYER_HOST, "CM_ENVOYER_HOST", 33, TAILLE_HOST_SERVEUR,
                    [this](const TypeAdresseSocket& e, const TypeInfosEchange& d, std::uint32_t n,
                           const std::uint8_t* p, std::uint32_t) { return TraiterEnvoyerHost(e, d, n, p); });
    DeclarerMessage(CM_DECONNEXION, "CM_DECONNEXION", TAILLE_DECONNEXION, TAILLE_DECONNEXION,
                    [this](const TypeAdresseSocket& e, const TypeInfosEchange& d, std::uint32_t n,
                           const std::uint8_t* p, std::uint32_t) { return TraiterDeconnexion(e, d, n, p); });
}

TCommunicationIp::~TCommunicationIp() = default;

unsigned TCommunicationIp::Ident() const
{
    // Where pointers are wider than unsigned, only the low part remains: a label for traces, not
    // something to turn back into a pointer.
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this));
}

std::string TCommunicationIp::TexteTransport() const
{
    switch (transport_) {
    case TransportUdp:
        return "UDP";
    case TransportTcp:
        return "TCP";
    }
    return "???";
}

void TCommunicationIp::DeclarerMessage(std::uint32_t code, const std::string& nom, std::uint32_t minimum,
                                       std::uint32_t maximum, TGestionnaireMessage gestionnaire)
{
    TypeEntreeMessage e;
    e.Code = code;
    e.Nom = nom.substr(0, LONGUEUR_MAX_NOM_MESSAGE);
    e.Minimum = std::min(minimum, TAILLE_MAX_TRAME);
    e.Maximum = std::min(maximum, TAILLE_MAX_TRAME);
    e.Gestionnaire = std::move(gestionnaire);
    // A map entry keeps its address when others are added, so a pointer from TrouverMessage stays
    // usable; declaring the same code again changes the entry it points to.
    messages_[code] = std::move(e);
}

const TypeEntreeMessage* TCommunicationIp::TrouverMessage(std::uint32_t code) const
{
    const auto it = messages_.find(code);
    return it == messages_.end() ? nullptr : &it->second;
}

std::string TCommunicationIp::NomMessage(std::uint32_t code) const
{
    if (const TypeEntreeMessage* e = TrouverMessage(code))
        return e->Nom;
    return Format("%x", {code});
}

bool TCommunicationIp::Activer()
{
    if (actif_)
        return false;
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationIp(%x-%s).Activer () --->", {Ident(), TexteTransport()}, 1);
    t.Indenter();
    // An event that is not set counts as consent. A refusal leaves the component inactive, and
    // SurActivation is not fired.
    if (!SurRequeteActivation || SurRequeteActivation(*this)) {
        actif_ = ActiverCommunication();
        if (actif_ && SurActivation)
            SurActivation(*this);
    }
    t.Desindenter();
    t.TracerFormat("TCommunicationIp(%x-%s).Activer () <---", {Ident(), TexteTransport()}, 1);
    return actif_;
}

bool TCommunicationIp::Desactiver(TypeModeDeconnexionApplicatif cause, bool force)
{
    if (!actif_)
        return false;
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationIp(%x-%s).Desactiver () --->", {Ident(), TexteTransport()}, 1);
    t.Indenter();
    // Forcing skips only the question: SurDesactivation still fires once the component is
    // inactive.
    if (force || !SurRequeteDesactivation || SurRequeteDesactivation(*this)) {
        // The result is inverted: an override that returns false puts the component back to
        // active, even if the base operation it called had cleared actif_.
        actif_ = !DesactiverCommunication(cause);
        if (!actif_ && SurDesactivation)
            SurDesactivation(*this);
    }
    t.Desindenter();
    t.TracerFormat("TCommunicationIp(%x-%s).Desactiver () <---", {Ident(), TexteTransport()}, 1);
    return !actif_;
}

bool TCommunicationIp::ActiverCommunication()
{
    actif_ = true;
    TraceReseau().TracerFormat("TCommunicationIp(%x-%s).ActiverCommunication () !", {Ident(), TexteTransport()}, 1);
    return true;
}

bool TCommunicationIp::DesactiverCommunication(TypeModeDeconnexionApplicatif cause)
{
    // Sent while the component is still active and before a derived class closes its socket.
    // MDA_Aucun means that the peer is told nothing, as when the connection is already gone.
    if (cause != MDA_Aucun)
        EnvoyerDeconnexion(DestinationParDefaut(), cause, 0);
    actif_ = false;
    TraceReseau().TracerFormat("TCommunicationIp(%x-%s).DesactiverCommunication () !", {Ident(), TexteTransport()},
                               1);
    return true;
}

bool TCommunicationIp::TraiterOrdreReseau(const TypeAdresseSocket& emetteur, const TypeInfosEchange& destinataire,
                                          std::uint32_t code, const std::uint8_t* donnees, std::uint32_t longueur)
{
    // Called for each message, including keep-alives and undeclared codes that are dropped just
    // below, so an override sees every sign of life from the peer.
    AvantTraitement(emetteur, destinataire, code);
    if (code == CM_KEEP_ALIVE)
        return true;
    const auto it = messages_.find(code);
    if (it == messages_.end())
        return true;
    TraceReseau().TracerFormat("TCommunicationIp(%x, #%d).TraiterOrdreReseau (Ordre : %s(%x)) !",
                               {Ident(), destinataire.IdConnexion, it->second.Nom, code}, 9);
    // Handlers read fixed offsets on the strength of this test. CM_DECONNEXION, declared with 16
    // and 16, is dropped at 15 or 17 bytes. The result is true, so the next frame is still read.
    if (longueur < it->second.Minimum || longueur > it->second.Maximum)
        return true;
    TraceProtocole().EnregistrerMessageRecu(*this, emetteur, destinataire.IdConnexion, code);
    // The handler may pump the loop and a later declaration may replace the
    // entry: call a copy.
    const TGestionnaireMessage gestionnaire = it->second.Gestionnaire;
    if (!gestionnaire)
        return true;
    try {
        return gestionnaire(emetteur, destinataire, longueur, donnees, code);
    } catch (const std::exception& e) {
        TraceReseau().TracerFormat("TCommunicationIp(%x).TraiterOrdreReseau : exception %s", {Ident(), e.what()},
                                   1);
        return false;
    } catch (...) {
        return false;
    }
}

void TCommunicationIp::LireMessages(TBufferDynamique& file, const TypeAdresseSocket& emetteur,
                                    const TypeModeEchange& reception)
{
    // Tested again for each frame because a handler may have deactivated the component; frames
    // left in the queue are then not dispatched.
    while (actif_) {
        // One message object per turn: the payload pointer given to a handler is valid only until
        // that handler returns, so anything kept for later must be copied.
        TypeMessageRecu m;
        const TypeLectureTrame r = LireTrame(file, reception, m);
        if (r == TypeLectureTrame::Erreur) {
            TraceReseau().TracerFormat("TCommunicationIp(%x).LireMessages : trame rejet\xE9" "e (%s)",
                                       {Ident(), m.Erreur}, 1);
            return;
        }
        if (r == TypeLectureTrame::Incomplet)
            return;
        if (!TraiterOrdreReseau(emetteur, m.Destinataire, m.Code, m.Donnees.data(),
                                static_cast<std::uint32_t>(m.Donnees.size())))
            return;
    }
}

// The base has no transport and drops the frame; a derived class has to override this for anything
// to leave.
void TCommunicationIp::EnvoyerDonnees(const TypeInfosEchange&, const TOctets&) {}

void TCommunicationIp::envoyerMessage(const TypeInfosEchange& destination, std::uint32_t code,
                                      const std::uint8_t* donnees, std::size_t longueur)
{
    const TOctets message = ConstruireMessage(code, destination, donnees, longueur);
    TOctets trame;
    // When no frame can be built the message is dropped, and the caller, which gets no result, is
    // not told.
    if (!ConstruireTrame(message.data(), message.size(), trame))
        return;
    EnvoyerDonnees(destination, trame);
}

void TCommunicationIp::EnvoyerOrdre(const TypeInfosEchange& destination, std::uint32_t code)
{
    EnvoyerOrdre(destination, code, 0, nullptr);
}

void TCommunicationIp::EnvoyerOrdre(const TypeInfosEchange& destination, std::uint32_t code, std::uint32_t longueur,
                                    const void* donnees)
{
    TraceReseau().TracerFormat("TCommunicationIp(%x, #%d).EnvoyerOrdre (Ordre : %s)",
                               {Ident(), destination.IdConnexion, NomMessage(code)}, 9);
    envoyerMessage(destination, code, static_cast<const std::uint8_t*>(donnees), longueur);
}

void TCommunicationIp::EnvoyerRequete(const TypeInfosEchange& destination, std::uint32_t codeRequete,
                                      std::uint32_t valeur, std::uint32_t longueur, const void* donnees)
{
    TraceReseau().TracerFormat("TCommunicationIp(%x, id cnx #).EnvoyerRequete (Requete : %x)",
                               {Ident(), codeRequete}, 9);
    // Three layers are nested here: the data inside a request record, that record inside a
    // message, and the message inside the frame built by envoyerMessage.
    const TOctets p =
        ConstruireRequete(codeRequete, destination, valeur, static_cast<const std::uint8_t*>(donnees), longueur);
    envoyerMessage(destination, CM_ENVOYER_REQUETE, p.data(), p.size());
}

void TCommunicationIp::EnvoyerOrdreReseau(const TypeInfosEchange& destination, const std::string& nomClasse,
                                          std::uint32_t longueur, const void* donnees)
{
    TraceReseau().TracerFormat("TCommunicationIp(%x, #%d).EnvoyerOrdreReseau (OrdreReseau : %s)",
                               {Ident(), destination.IdConnexion, nomClasse}, 9);
    const TOctets p =
        ConstruireOrdreReseau(destination, nomClasse, static_cast<const std::uint8_t*>(donnees), longueur);
    envoyerMessage(destination, CM_ENVOYER_OrdreReseau, p.data(), p.size());
}

void TCommunicationIp::EnvoyerDeconnexion(const TypeInfosEchange& destination, TypeModeDeconnexionApplicatif cause,
                                          double parametre)
{
    // The cause is byte 0, bytes 1 to 7 stay zero, and the 8-byte real fills bytes 8 to 15, which
    // makes the 16 bytes that the receiving table demands.
    std::uint8_t p[TAILLE_DECONNEXION] = {};
    p[0] = cause;
    PoserR64(p + 8, parametre);
    EnvoyerOrdre(destination, CM_DECONNEXION, TAILLE_DECONNEXION, p);
    LaisserPartir();
}

void TCommunicationIp::DemanderHost(const TypeInfosEchange& destination) { EnvoyerOrdre(destination, CM_DEMANDER_HOST); }

void TCommunicationIp::EnvoyerHost(const TypeInfosEchange& destination)
{
    // Without RemplirHost the record still leaves, as 305 zero bytes, so the peer that asked gets
    // an answer.
    TypeHostClient host{};
    if (RemplirHost)
        RemplirHost(*this, destination.IdConnexion, host);
    EnvoyerOrdre(destination, CM_ENVOYER_HOST, TAILLE_HOST_CLIENT, host.data());
}

bool TCommunicationIp::ReceptionHost(std::int32_t idConnexion, const TypeEnvoiHostServeur& host)
{
    // With no event set, the host is accepted and reading goes on; a false from the event stops
    // the read loop through the handler's result.
    return SurReceptionHostServeur ? SurReceptionHostServeur(*this, idConnexion, host) : true;
}

bool TCommunicationIp::RequeteConnexion(const TypeAdresseSocket& adresse)
{
    return SurRequeteConnexion ? SurRequeteConnexion(*this, adresse) : true;
}

void TCommunicationIp::PerteConnexion(std::int32_t idConnexion)
{
    if (SurPerteConnexion)
        SurPerteConnexion(idConnexion, 0);
}
