/*
 * Replaces the model's data services with a recording fake and drives a table through fixed
 * scenarios, so that a table's test supplies only data and callbacks. While a fake lives it is the
 * installed service: it logs each request, uses up one programmed answer per request and follows
 * the stack of operation codes. The byte builders assemble the expected records and request
 * bodies, which the checks compare with what the table and the fake hold. The two checks that take
 * a table recreate it between steps, so its earlier records are lost.
 */
#include "HarnaisTable.h"

#include <algorithm>

TServicesFactices::TServicesFactices(bool exclusif) : Exclusif(exclusif)
{
    // The service replaced here is put back by the destructor, so nested fakes must end in the
    // reverse order of their creation.
    precedent_ = InstallerServicesModele(this);
}

TServicesFactices::~TServicesFactices()
{
    InstallerServicesModele(precedent_);
}

bool TServicesFactices::EnvoyerRequeteAuServeur(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                                                std::vector<uint8_t>* reponse, uint32_t tailleReponse,
                                                bool fenetreAttente)
{
    // Logged before the answer's callback runs, so the operation code noted is the one on top at
    // the moment of sending. The bytes are copied because a span only borrows them.
    Requetes.push_back({code, parametre, std::vector<uint8_t>(donnees.begin(), donnees.end()), tailleReponse,
                        reponse != nullptr, TraitementCourant(), fenetreAttente});
    // With no answer programmed, this default stands: success, no data, no callback.
    TReponseProgrammee r;
    if (!Reponses.empty()) {
        // Taken off the queue before its callback runs, so a callback that sends a request itself
        // gets the next answer and not this one again.
        r = std::move(Reponses.front());
        Reponses.pop_front();
    }
    if (r.AvantReponse)
        r.AvantReponse();
    if (reponse) {
        // Five programmed bytes for an announced size of 4 give false and leave the caller's
        // buffer as it was, though the callback has already run. A shorter answer is accepted and
        // sets the buffer to its own length.
        if (r.Donnees.size() > tailleReponse)
            return false;
        *reponse = r.Donnees;
    }
    return r.Resultat;
}

void TServicesFactices::EmpilerTraitement(uint32_t code)
{
    Pile.push_back(code);
    CodesEmpiles.push_back(code);
}

void TServicesFactices::DepilerTraitement()
{
    // The assertion returns from this function when it fails, which keeps pop_back from running on
    // an empty vector.
    ASSERT_FALSE(Pile.empty()) << "unbalanced operation stack";
    Pile.pop_back();
}

std::vector<uint8_t> Octets(std::initializer_list<int> valeurs)
{
    std::vector<uint8_t> r;
    // Values are reduced modulo 256, so -1 gives 255.
    for (int v : valeurs)
        r.push_back(static_cast<uint8_t>(v));
    return r;
}

std::vector<uint8_t> ChaineCourte(const std::string& texte, int capacite)
{
    // One length byte comes before the text, so a capacity of 10 gives 11 bytes, zeroed at first.
    std::vector<uint8_t> r(static_cast<std::size_t>(capacite) + 1, 0);
    EcrireChaineCourte(texte, r.data(), capacite);
    return r;
}

std::vector<uint8_t> Entier32(int32_t v)
{
    std::vector<uint8_t> r(4);
    PoserI32(r.data(), v);
    return r;
}

std::vector<uint8_t> Reel64(double v)
{
    std::vector<uint8_t> r(8);
    PoserR64(r.data(), v);
    return r;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    // The left operand is already a copy, so it can grow in place; a one-byte vector plus
    // Entier32(2) gives 5 bytes.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TypeVersion Version(uint32_t majeure, uint32_t mineure, uint32_t release, uint32_t build)
{
    TypeVersion v;
    v.Parties = {majeure, mineure, release, build};
    return v;
}

void VerifierDispositions(TTableModele& table, const std::vector<TCasDisposition>& cas)
{
    // Compared by address below, to recognise the case that uses the newest layout.
    const auto& courante = table.Definition().Dispositions.back();
    for (const auto& c : cas) {
        SCOPED_TRACE(table.Nom() + " version " + std::to_string(c.Version.Parties[0]) + "." +
                     std::to_string(c.Version.Parties[1]) + "." + std::to_string(c.Version.Parties[2]));
        table.Declarer(c.Version, table.NumeroTable());
        ASSERT_EQ(table.TailleReseau(), c.TailleAttendue);
        ASSERT_EQ(c.Reseau.size(), static_cast<std::size_t>(c.TailleAttendue)) << "golden record size";
        // The header takes the room of one record, filled with 0xFF. For a size of 20 the image
        // has 40 bytes and the record starts at byte 20, hence the identifier 20 expected below.
        std::vector<uint8_t> image(static_cast<std::size_t>(c.TailleAttendue), 0xFF);
        image.insert(image.end(), c.Reseau.begin(), c.Reseau.end());
        table.CreerTable();
        std::string erreur;
        ASSERT_TRUE(table.LireImage(image, erreur)) << erreur;
        ASSERT_EQ(table.Nombre(), 1u);
        ASSERT_TRUE(table.AllerA(1));
        EXPECT_EQ(table.IdentifiantCourant(), c.TailleAttendue);
        c.Verifier(table.Travail());
        if (&table.Disposition() == &courante) {
            EXPECT_EQ(table.EcrireImage(), image) << "conversion round trip";
        }
    }
    table.Declarer(Version(99, 0, 0), table.NumeroTable());
    table.CreerTable();
}

void VerifierRequete(const TServicesFactices& s, uint32_t code, int32_t parametre,
                     const std::vector<uint8_t>& donnees)
{
    // Stops here on an empty log, since back() needs at least one element.
    ASSERT_FALSE(s.Requetes.empty()) << "no request sent";
    const auto& r = s.Requetes.back();
    EXPECT_EQ(r.Code, code);
    EXPECT_EQ(r.TraitementCourant, code) << "operation code pushed while the request is sent";
    EXPECT_EQ(r.Parametre, parametre);
    EXPECT_EQ(r.Donnees, donnees);
}

void VerifierUnite(TTableModele& table, const TCasUnite& c)
{
    {
        SCOPED_TRACE(table.Nom() + " creation, client mode");
        table.CreerTable();
        TServicesFactices s;
        // The callback inserts the record as the server's order would, before the four answer
        // bytes name it; the creation can then find it and make it current.
        s.Reponses.push_back({true, Entier32(c.Identifiant), [&] { c.Recevoir(c.Identifiant); }});
        EXPECT_TRUE(c.Creer());
        VerifierRequete(s, c.CodeCreation, 0, c.Requete);
        EXPECT_EQ(s.Requetes.back().TailleReponse, 4u);
        EXPECT_EQ(table.IdentifiantCourant(), c.Identifiant) << "the answer's identifier is current";
        EXPECT_TRUE(s.Pile.empty());
        EXPECT_TRUE(s.Marques.empty());
        // No callback goes with the refusal, so the count must stay at the one record created
        // above.
        s.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(c.Creer()) << "a refusal";
        EXPECT_EQ(table.Nombre(), 1u);
    }
    {
        SCOPED_TRACE(table.Nom() + " creation, exclusive mode");
        table.CreerTable();
        TServicesFactices s(true);
        EXPECT_TRUE(c.Creer());
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_EQ(table.Nombre(), 1u);
        EXPECT_EQ(table.IdentifiantCourant(), 0);
        ASSERT_EQ(s.Marques.size(), 1u);
        EXPECT_EQ(s.Marques[0].first, 0);
        EXPECT_EQ(s.Marques[0].second, table.NumeroTable());
        EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{c.CodeCreation});
        if (c.Unique) {
            EXPECT_FALSE(c.Creer()) << "a duplicate of a unique key";
            EXPECT_EQ(table.Nombre(), 1u);
            EXPECT_EQ(s.Marques.size(), 1u);
        }
        EXPECT_TRUE(s.Pile.empty());
    }
    if (c.Defauts) {
        SCOPED_TRACE(table.Nom() + " default records");
        table.CreerTable();
        {
            // This inner scope ends the client-mode fake before the exclusive one is installed.
            TServicesFactices s;
            c.Defauts();
            c.Defauts();
            ASSERT_EQ(s.Requetes.size(), 2u);
            for (const auto& r : s.Requetes) {
                EXPECT_EQ(r.Code, c.CodeDefauts);
                EXPECT_EQ(r.Parametre, 0);
                EXPECT_TRUE(r.Donnees.empty());
                EXPECT_FALSE(r.AvecReponse);
            }
        }
        TServicesFactices s(true);
        c.Defauts();
        // The number of default records depends on the unit, so the second run is compared with
        // the first and not with a constant.
        const uint32_t apresUn = table.Nombre();
        c.Defauts();
        EXPECT_EQ(table.Nombre(), apresUn) << "the second run creates nothing";
        EXPECT_TRUE(s.Requetes.empty());
    }
    table.CreerTable();
}
