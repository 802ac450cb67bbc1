// Adding a diploma, TD or option to a grouping: the checks and the request.
#include "model/placement/SupComposanteGroupe.h"

#include "BaseModeleEssai.h"

#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"

#include <gtest/gtest.h>

namespace {

// A small structure: one grouping, two diplomas, a TD held by the first diploma, and a teacher and
// a room that may not be components. The members keep the record numbers returned by the
// insertion, whereas the requests carry the identifiers (560, 1120 and so on). The two are kept
// far apart so that one cannot pass for the other.
class ComposanteGroupeTest : public BaseModeleEssai {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        groupe = Ressource(560, GenreRegroupement, "G1");
        diplome = Ressource(1120, GenreDiplome, "TLE");
        autreDiplome = Ressource(1680, GenreDiplome, "PRE");
        td = Ressource(2240, GenreTD, "TLE-TD");
        professeur = Ressource(2800, GenreProfesseur, "DURAND");
        salle = Ressource(3360, GenreSalle, "B12");
        // These services last until the end of SetUp. Each test then makes its own, which is how
        // the last one can run outside exclusive mode.
        TServicesFactices local(true);
        ASSERT_TRUE(CreerRelationRessource(diplome, td));
    }
    uint32_t Ressource(int32_t id, uint8_t genre, const char* nom)
    {
        return Inserer(SlotRessource, id, [&](uint8_t* r) {
            auto* x = reinterpret_cast<TypeRessource*>(r);
            x->Genre = genre;
            x->Nom.Affecter(nom);
            x->Code.Affecter(nom);
            x->NumeroCreation = static_cast<uint32_t>(id);
        });
    }
    uint32_t groupe = 0, diplome = 0, autreDiplome = 0, td = 0, professeur = 0, salle = 0;
};

} // namespace

TEST_F(ComposanteGroupeTest, TheChecksAnswerTheirCodes)
{
    TServicesFactices local(true);
    // The component comes first, then the grouping. 0 accepts, 1 refuses a kind on either side,
    // and 5 answers both for a resource not there and for a grouping given to itself.
    const struct {
        const char* cas;
        uint32_t composante, regroupement;
        uint8_t code;
    } avant[] = {
        {"a grouping to itself", groupe, groupe, 5},
        {"a teacher", professeur, groupe, 1},
        {"a room", salle, groupe, 1},
        {"into a diploma", diplome, autreDiplome, 1},
        {"a resource not there", 99, groupe, 5},
        {"a diploma", diplome, groupe, 0},
    };
    for (const auto& c : avant)
        EXPECT_EQ(VerifierComposanteGroupe(c.composante, c.regroupement), c.code) << c.cas;
    EXPECT_FALSE(AjouterComposanteAuGroupe(groupe, groupe));

    // The TD first: the diploma holding it is then part of the structure.
    ASSERT_TRUE(TableRessource().AllerA(professeur));
    ASSERT_TRUE(AjouterComposanteAuGroupe(td, groupe));
    // The order is reversed here: a relation names the container first, while the check and the
    // addition name the component first.
    EXPECT_TRUE(RelationRessourceExiste(groupe, td));
    EXPECT_EQ(TableRessource().NumeroCourant(), professeur) << "the resource position is kept";
    const uint32_t relations = TableRelationRessource().Nombre();
    EXPECT_EQ(VerifierComposanteGroupe(td, groupe), 2) << "already a component";
    EXPECT_EQ(VerifierComposanteGroupe(diplome, groupe), 2) << "its TD is a component";
    EXPECT_FALSE(AjouterComposanteAuGroupe(diplome, groupe));
    EXPECT_EQ(TableRelationRessource().Nombre(), relations) << "nothing changes";
    EXPECT_EQ(VerifierComposanteGroupe(autreDiplome, groupe), 0);
}

TEST_F(ComposanteGroupeTest, AFailedCreationIsAFailure)
{
    TServicesFactices local(true);
    // Shows that this pair is acceptable while the table still exists, so the later failure is due
    // to the creation and not to the check.
    ASSERT_EQ(VerifierComposanteGroupe(autreDiplome, groupe), 0);
    // Without the relation table the check finds nothing in the way, and
    // the relation cannot be made.
    TableRelationRessource().LibererTable();
    EXPECT_EQ(VerifierComposanteGroupe(autreDiplome, groupe), 0);
    EXPECT_FALSE(AjouterComposanteAuGroupe(autreDiplome, groupe));
}

TEST_F(ComposanteGroupeTest, OutsideExclusiveModeTheServerIsAsked)
{
    TServicesFactices s;
    EXPECT_TRUE(AjouterComposanteAuGroupe(autreDiplome, groupe));
    // The request holds the identifier of the component (1680), then that of the grouping (560),
    // then eight zero bytes.
    VerifierRequete(s, CM_AJOUTER_COMPOSANTE_AU_GROUPE, 0,
                    Entier32(1680) + Entier32(560) + Octets({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(s.Requetes.back().FenetreAttente);
    EXPECT_FALSE(RelationRessourceExiste(groupe, autreDiplome)) << "the server's order will bring it";
    // The check runs before anything is sent, so the number of requests stays at the one made
    // above.
    EXPECT_FALSE(AjouterComposanteAuGroupe(99, groupe));
    EXPECT_EQ(s.Requetes.size(), 1u) << "a resource not there sends nothing";
}
