/*
 * Runs the same checks on the class labels and the room labels, whose records and rules are alike.
 * Each table is described by a row of function pointers, request codes and a suitable resource,
 * and the tests loop over the rows, so a new check covers both tables. The checks follow a label
 * from its network form through assigning, replacing and removing it, as requests and as local
 * changes, and end with the user's rights.
 */
#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupLibelleSalle.h"

#include "RelationsTest.h"

#include <gtest/gtest.h>

namespace {

using Marques = std::vector<std::pair<uint8_t, int32_t>>;

// The two label tables side by side: the same records, their own codes and
// rights.
struct TableLibelles {
    // Rows are filled by position, so the order of the fields matters: two codes or two functions
    // of the same type could be swapped without a compile error.
    const char* nom;
    TTableModele& (*table)();
    bool (*affecter)(uint32_t, const std::string&);
    bool (*supprimer)(uint32_t);
    std::string (*libelle)();
    void (*defauts)();
    uint32_t codeAffecter, codeSupprimer, codeDefauts;
    uint32_t ressource; // a resource of the kind the table labels
};

class LibelleRessourceTest : public RelationsTest {
protected:
    const std::vector<TableLibelles> tables = {
        {".LCL", TableLibelleClasse, AffecterLibelleClasse, SupprimerLibelleClasse, LibelleClasseRessourceCourante,
         CreerLibellesClasseParDefaut, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE,
         CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE, CM_CREER_LIBELLES_CLASSE_PAR_DEFAUT, Terminale},
        {".LSL", TableLibelleSalle, AffecterLibelleSalle, SupprimerLibelleSalle, LibelleSalleRessourceCourante,
         CreerLibellesSalleParDefaut, CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE,
         CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE, CM_CREER_LIBELLES_SALLE_PAR_DEFAUT, S101},
    };
};

} // namespace

TEST_F(LibelleRessourceTest, TheRecordNamesItsResource)
{
    for (const TableLibelles& l : tables) {
        SCOPED_TRACE(l.nom);
        // The network record names the resource by identifier, 560 times its record number, while
        // the record in memory holds the record number. Its 80 bytes are 4 for the identifier, 74
        // for the length byte and 73 characters, and 2 filler bytes.
        const auto reseau = Entier32(static_cast<int32_t>(560 * l.ressource)) +
                            ChaineCourte("Terminale scientifique, groupe du matin", 73) + Octets({0, 0});
        VerifierDispositions(l.table(), {{Version(6, 0, 7), 80, reseau, [&](const void* p) {
                                              const auto& r = *static_cast<const TypeLibelleRessource*>(p);
                                              EXPECT_EQ(r.Ressource, l.ressource);
                                              EXPECT_EQ(r.Libelle.Texte(), "Terminale scientifique, groupe du matin");
                                          }}});
        l.table().CreerTable();
        std::string erreur;
        // The record with identifier 99 follows one record's length of 0xFF bytes. The load must
        // fail as a whole and leave the table empty.
        EXPECT_FALSE(l.table().LireImage(std::vector<uint8_t>(80, 0xFF) + Entier32(99) + ChaineCourte("X", 73) +
                                             Octets({0, 0}),
                                         erreur))
            << "no resource has that identifier";
        EXPECT_EQ(l.table().Nombre(), 0u);
    }
}

TEST_F(LibelleRessourceTest, AssignReplaceAndRemoveInBothModes)
{
    const std::string long80(80, 'L');
    for (const TableLibelles& l : tables) {
        SCOPED_TRACE(l.nom);
        {
            TServicesFactices s;
            // Another resource is made current, to show that the assignment comes back to it after
            // looking up its target.
            TableRessource().AllerA(Durand);
            EXPECT_TRUE(l.affecter(l.ressource, long80));
            // The 80 characters are cut to the 73 the record can hold. The resource travels after
            // the label here, whereas a removal puts it in the request's parameter and sends no
            // data.
            VerifierRequete(s, l.codeAffecter, 0,
                            ChaineCourte(std::string(73, 'L'), 73) + Octets({0, 0}) +
                                Entier32(static_cast<int32_t>(560 * l.ressource)));
            EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Durand)) << "position kept";
            EXPECT_TRUE(l.supprimer(l.ressource));
            VerifierRequete(s, l.codeSupprimer, static_cast<int32_t>(560 * l.ressource), {});
            EXPECT_FALSE(l.affecter(99, "X"));
            EXPECT_EQ(s.Requetes.size(), 2u) << "not a resource: nothing sent";
            l.defauts();
            VerifierRequete(s, l.codeDefauts, 0, {});
        }
        // The client services ended with the block above, so from here the calls change the table
        // directly.
        TServicesFactices s(true);
        const int32_t table = l.table().NumeroTable();
        EXPECT_TRUE(l.affecter(l.ressource, long80));
        EXPECT_TRUE(l.affecter(l.ressource, "Court")) << "the resource's label is replaced";
        EXPECT_EQ(l.table().Nombre(), 1u);
        TableRessource().AllerA(l.ressource);
        // The label is read for whichever resource is current, so the position has to be set
        // before each reading.
        EXPECT_EQ(l.libelle(), "Court");
        TableRessource().AllerA(Durand);
        EXPECT_EQ(l.libelle(), "") << "a resource without label";
        EXPECT_TRUE(l.supprimer(l.ressource));
        EXPECT_FALSE(l.supprimer(l.ressource)) << "none left";
        // Kind 0 is the insertion, 1 the replacement and 2 the deletion. The second removal found
        // nothing and left no mark.
        EXPECT_EQ(s.Marques, (Marques{{0, table}, {1, table}, {2, table}}));
        l.defauts();
        EXPECT_EQ(l.table().Nombre(), 0u) << "no default labels";
        EXPECT_TRUE(s.Requetes.empty());
    }
}

TEST_F(LibelleRessourceTest, RightsAreJudgedOnTheCurrentResource)
{
    // A user whose group grants nothing.
    BaseUtilisateurs().CodeUtilisateurConnecte = "ZZZ";
    // The same user is refused or let through according to the kind of the current resource: the
    // class label functions refuse on classes, TDs and options but not on a teacher, and the room
    // label functions refuse on a room but not on a class.
    const struct {
        const TableLibelles* table;
        uint32_t courante;
        bool refuse;
    } cas[] = {
        {&tables[0], Terminale, true}, {&tables[0], TD1, true}, {&tables[0], Option1, true},
        {&tables[0], Durand, false},   {&tables[1], S101, true}, {&tables[1], Terminale, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.table->nom) + " on " + std::to_string(c.courante));
        TServicesFactices s;
        TableRessource().AllerA(c.courante);
        EXPECT_EQ(c.table->affecter(c.courante, "X"), !c.refuse);
        EXPECT_EQ(c.table->supprimer(c.courante), !c.refuse);
        EXPECT_EQ(s.CodesEmpiles.empty(), c.refuse) << "a refusal pushes nothing";
    }
}
