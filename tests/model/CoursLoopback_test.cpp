// Teachers, rooms and courses on the real road: what one data client (the
// model of this process) creates reaches a second one (qztest::SondeDonnees,
// its own process) with the records it names.
//
// The model has no course creation routine yet: the course is asked for
// as the creation request of the course operations writes it (code
// 0x80190100, no course, the 28-byte block), through the model's request
// service, and the course the server pushes back lands in the table.
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRessource.h"
#include "runtime/Octets.h"
#include "tests/support/SondeDonnees.h"
#include "ModeleLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct GraineCoursCoursLoopback {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("site number=1 name=Nord\n"
                                          "site number=2 name=Sud\n"
                                          "subject code=MATHS label=Mathematiques name=Mathematiques "
                                          "identifier=MAT-01 owner=ABC\n"
                                          "subject code=PHY label=Physique name=Physique identifier=MAT-02 owner=ABC\n");
    }
};

using CoursLoopback = qzmodele::ModeleLoopbackSur<GraineCoursCoursLoopback>;

using qzmodele::reseauCourant;

// The record of `identifiant` as this model writes it, "?" when absent.
std::string reseauDeCoursLoopback(TTableModele& t, int32_t identifiant)
{
    return t.SelectionnerSurIndex(identifiant) ? reseauCourant(t) : "?";
}

int32_t entierReseau(const std::string& hexa, std::size_t decalage)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint32_t>(std::stoul(hexa.substr(2 * (decalage + i), 2), nullptr, 16));
    return static_cast<int32_t>(v);
}

// The creation block: subject, duration, number of weeks, potential weeks,
// weeks, mobile.
std::vector<uint8_t> blocCreation(int32_t matiere, int32_t duree, int premiere, int derniere)
{
    std::vector<uint8_t> b(28, 0);
    PoserI32(b.data(), matiere);
    PoserI32(b.data() + 4, duree);
    PoserI32(b.data() + 8, derniere - premiere + 1);
    for (int s = premiere; s <= derniere; ++s) {
        b[12 + s / 8] |= static_cast<uint8_t>(1u << (s % 8));
        b[19 + s / 8] |= static_cast<uint8_t>(1u << (s % 8));
    }
    return b;
}

// The identifier the server answers, 0 when refused.
int32_t creerCours(const std::vector<uint8_t>& bloc)
{
    TGardeTraitementModele garde(CM_CREER_COURS);
    std::vector<uint8_t> reponse;
    if (!ServicesModele().EnvoyerRequeteAuServeur(CM_CREER_COURS, 0, bloc, &reponse, 4, false) || reponse.size() != 4)
        return 0;
    return LireI32(reponse.data());
}

} // namespace

TEST_F(CoursLoopback, ATeacherARoomAndACourseReachAnotherClientWithTheRecordsTheyName)
{
    // The rights of the connected user: ABC is in the administration group
    // of profile 1.
    const qzmodele::ConnecteSurProfil1 profil;
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();

    // A teacher: his status (the default one) travels as the identifier the
    // other client resolves to the same record.
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "DUR", "DURAND", "Claire", 0, 1, 0));
    const int32_t professeur = TableRessource().IdentifiantCourant();
    const auto laProfesseur = autre.attendreIdentifiant(".RES", professeur);
    ASSERT_TRUE(laProfesseur) << autre.journal();
    EXPECT_EQ(laProfesseur->reseau, reseauDeCoursLoopback(TableRessource(), professeur));
    const auto statuts = autre.lister(".STP");
    ASSERT_TRUE(statuts);
    const auto peg = std::find_if(statuts->begin(), statuts->end(), [](const auto& e) { return e.nom == "PEG"; });
    ASSERT_NE(peg, statuts->end());
    EXPECT_EQ(entierReseau(laProfesseur->reseau, 224), peg->identifiant);

    // A room of 30 seats on the default site of rooms.
    ASSERT_TRUE(CreerRessource(GenreSalle, "S101", "Salle 101", "", 0, 1, 30));
    const int32_t salle = TableRessource().IdentifiantCourant();
    const auto laSalle = autre.attendreIdentifiant(".RES", salle);
    ASSERT_TRUE(laSalle) << autre.journal();
    EXPECT_EQ(laSalle->reseau, reseauDeCoursLoopback(TableRessource(), salle));
    EXPECT_EQ(laSalle->nom, "Salle 101");

    // A course of physics, two places long, weeks 3 to 10: the other
    // client holds the same record, its subject that of physics, its
    // weighting the factor of 1 and its type "Aucun".
    ASSERT_TRUE(ChercherIdentifiantMatiere("MAT-02"));
    const int32_t physique = TableMatiere().IdentifiantCourant();
    const int32_t cours = creerCours(blocCreation(physique, 2, 3, 10));
    ASSERT_GT(cours, 0);
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(cours));
    EXPECT_EQ(CoursCourant().GenreCours, 2);
    EXPECT_EQ(CoursCourant().EtatPlacement, 3);
    EXPECT_EQ(CoursCourant().Duree, 2);
    EXPECT_EQ(CoursCourant().NombreSemaines, 8);
    EXPECT_EQ(TableMatiere().IdentifiantDe(CoursCourant().Matiere), physique);
    const auto leCours = autre.attendreIdentifiant(".CRS", cours);
    ASSERT_TRUE(leCours) << autre.journal();
    EXPECT_EQ(leCours->reseau, reseauDeCoursLoopback(TableCours(), cours));
    EXPECT_EQ(entierReseau(leCours->reseau, 27), physique);
    const auto types = autre.lister(".TYP");
    ASSERT_TRUE(types);
    ASSERT_FALSE(types->empty());
    EXPECT_EQ(entierReseau(leCours->reseau, 39), (*types)[0].identifiant);
    EXPECT_EQ((*types)[0].nom, "Aucun");

    // A course of a subject the base does not hold is refused: nothing
    // arrives there, and the next course does, after it.
    const std::size_t coursAvant = TableCours().Nombre();
    EXPECT_EQ(creerCours(blocCreation(physique + 100000, 2, 1, 52)), 0);
    EXPECT_EQ(TableCours().Nombre(), coursAvant);
    const int32_t suivant = creerCours(blocCreation(physique, 4, 1, 52));
    ASSERT_GT(suivant, 0);
    ASSERT_TRUE(autre.attendreIdentifiant(".CRS", suivant)) << autre.journal();
    const auto tous = autre.lister(".CRS");
    ASSERT_TRUE(tous);
    EXPECT_EQ(tous->size(), coursAvant + 1);

    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}
