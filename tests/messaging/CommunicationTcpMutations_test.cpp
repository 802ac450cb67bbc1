// Damaged messages through every handler of the TCP client (service,
// request, order and stream messages): a seeded mutator changes payload
// sizes and bytes of well-formed messages; under the sanitizers nothing may
// read outside a payload, crash or allocate without bound.
#include "messaging/CommunicationTcp.h"

#include "runtime/Stream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class Client : public TCommunicationTcpClient {
public:
    // Reading works only on an active component, so the flag is set directly, without opening a
    // connection.
    Client() { DefinirActif(true); }   // no socket: what it sends goes nowhere
    void Reactiver() { DefinirActif(true); }
};

// Reads each byte of the range a handler receives, so a length reaching past the payload becomes a
// real access that a sanitizer reports. Returning the sum keeps the reads from being dropped as
// useless.
std::uint32_t toucher(const std::uint8_t* p, std::uint32_t n)
{
    std::uint32_t s = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        s += p[i];
    return s;
}

} // namespace

TEST(CommunicationTcpMutations, DamagedMessagesNeverMisbehave)
{
    qztest::ensureCoreApplication();
    const std::int64_t ancienneLimite = TCommunicationTcpClient::TailleMaxStream;
    // Announced stream sizes are random 32-bit numbers; one mebibyte bounds what a single message
    // can make the client reserve. The limit is static, hence the copy restored at the end.
    TCommunicationTcpClient::TailleMaxStream = 1 << 20;
    Client c;
    // Stream messages are declared by a call of their own; codes missing from the table are
    // ignored, so their handlers would go untested.
    c.DeclarerMessagesStream();
    std::uint64_t somme = 0;
    c.ExecuterRequete = [&](TCommunicationTcp&, std::int32_t, std::uint32_t, std::uint32_t, const std::uint8_t* d,
                            std::uint32_t n) { somme += toucher(d, n); };
    c.ExecuterOrdreReseau = [&](TCommunicationTcp&, const TypeInfosEchange&, const std::string& k,
                                const std::uint8_t* d, std::uint32_t n) { somme += toucher(d, n) + k.size(); };
    c.OnReceptionReponseRequete = [&](std::int32_t, const std::uint8_t* d, std::uint32_t n) { somme += toucher(d, n); };
    c.OnReceptionReponseOrdre = [&](const TypeInfosEchange&, const std::string& k, const std::uint8_t* d,
                                    std::uint32_t n) { somme += toucher(d, n) + k.size(); };
    c.SurReceptionHostServeur = [&](TCommunicationIp&, std::int32_t, const TypeEnvoiHostServeur& h) {
        somme += toucher(h.data(), static_cast<std::uint32_t>(h.size()));
        return true;
    };
    // With a stream available and seven bytes of content prepared, requests for a stream go on
    // into the sending code instead of stopping at a refusal.
    c.StreamDisponible = [](TypeGenreStream) { return true; };
    c.SurPreparerStream = [](TCommunicationTcpClient&, Stream& f, TypeGenreStream, const std::string&) {
        f.Write("contenu", 7);
        return true;
    };
    c.SurLireStream = [&](TCommunicationTcpClient&, Stream& f, TypeGenreStream, const std::string&) { somme += f.Size(); };

    // A message code with the payload size it starts from. Sums such as 19 + 8 are a fixed part
    // followed by eight bytes of free data.
    struct Gabarit {
        std::uint32_t code;
        std::size_t taille;
    };
    const Gabarit gabarits[] = {
        {CM_ENVOYER_REQUETE, 19 + 8},   {CM_ENVOYER_OrdreReseau, 140 + 8}, {CM_REPONDRE_REQUETE, 3},
        {CM_REPONDRE_OrdreReseau, 133 + 8}, {CM_ENVOYER_HOST, 361},       {CM_DEMANDER_HOST, 0},
        {CM_DECONNEXION, 16},           {CM_ENVOYER_INFOS_VERSION, 272},   {CM_ENVOYER_IDENT_CONNEXION, 8},
        {CM_DEBUT_REQUETE, 0},          {CM_REPONDRE_ORDRE_UTIL, 5},       {CM_REPONDRE_TRAITEMENT_LONG, 1},
        {CM_TRAITEMENT_LONG_MODIFIE, 202}, {CM_DEMANDER_STREAM, 1},        {CM_STREAM_PRET, 8},
        {CM_STREAM_REFUSE, 8},          {CM_DEMANDER_STREAM_SUIVANT, 12},  {CM_ENVOYER_STREAM, 4108},
        {CM_STREAM_BIEN_RECU, 1},
    };
    // A fixed seed replays the same damage at each run, so a failure can be reproduced.
    std::mt19937 g(20261212);
    // One queue serves all the turns: what a damaged frame leaves behind stands in front of the
    // next one, as on a real connection.
    TBufferDynamique file;
    for (int tour = 0; tour < 3000; ++tour) {
        const Gabarit& k = gabarits[g() % std::size(gabarits)];
        std::size_t taille = k.taille;
        // One message in four changes size by -4 to +4 bytes. The max keeps empty messages from
        // going below zero.
        if (g() % 4 == 0)
            taille = static_cast<std::size_t>(std::max<long>(0, static_cast<long>(taille) + long(g() % 9) - 4));
        TOctets p(taille);
        // About a third of the bytes are random and the others zero, so many fields keep plausible
        // values and the handlers get past their first checks.
        for (auto& x : p)
            x = static_cast<std::uint8_t>(g() % 3 == 0 ? g() : 0);
        // Length fields inside the payloads: sometimes right, sometimes not.
        if (k.code == CM_ENVOYER_REQUETE && taille >= 19)
            PoserU32(p.data() + 15, g() % 2 ? static_cast<std::uint32_t>(taille - 19) : g());
        // The four length bytes sit at 136 to 139, just before the data. The size test keeps the
        // write inside p, which may have been shortened above; the other length fields follow the
        // same pattern.
        if (k.code == CM_ENVOYER_OrdreReseau && taille >= 140)
            PoserU32(p.data() + 136, g() % 2 ? static_cast<std::uint32_t>(taille - 140) : g());
        if (k.code == CM_REPONDRE_OrdreReseau && taille >= 133)
            PoserU32(p.data() + 129, g() % 2 ? static_cast<std::uint32_t>(taille - 133) : g());
        // Half of the announced sizes stay under 5000 and so within the stream limit; the others
        // may be any 32-bit number.
        if ((k.code == CM_STREAM_PRET || k.code == CM_ENVOYER_STREAM) && taille >= 8)
            PoserU32(p.data() + 4, g() % 2 ? g() % 5000 : g());
        const TOctets m = ConstruireMessage(k.code, {static_cast<std::int32_t>(g() % 3), GP_Serveur}, p.data(),
                                            p.size());
        TOctets t;
        ASSERT_TRUE(ConstruireTrame(m.data(), m.size(), t));
        // One frame in ten gets a single flipped bit, anywhere in it, header included.
        if (g() % 10 == 0)
            t[g() % t.size()] ^= static_cast<std::uint8_t>(1u << (g() % 8));
        file.Ajouter(t.data(), t.size());
        c.LireMessages(file, {}, c.ModeReception());
        // A disconnection message, for one, can make the client inactive. It would then read
        // nothing more and the remaining turns would test nothing.
        if (!c.Actif())
            c.Reactiver();
    }
    TCommunicationTcpClient::TailleMaxStream = ancienneLimite;
    EXPECT_GT(somme, 0u);   // the handlers were reached
}
