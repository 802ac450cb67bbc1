// Association maps: the null value, ownership and shared values, walks and
// queued removals, key orders and the identifier helpers.
#include "runtime/AssociationCardinalObjet.h"
#include "runtime/AssociationCardinalString.h"
#include "runtime/AssociationClasseClasse.h"
#include "runtime/AssociationIdentifiantObject.h"
#include "runtime/AssociationStringClass.h"
#include "runtime/AssociationStringObject.h"
#include "runtime/Serialisation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An object that counts its destructions.
struct TCompte : TObject {
    // The counter is borrowed and is written by the destructor, so it must be declared before, and
    // outlive, the objects that use it.
    explicit TCompte(int* n) : n_(n) {}
    ~TCompte() override { ++*n_; }
    int* n_;
};

} // namespace

TEST(TemplateAssoc, NullValueRemovesTheKeyAndOwnedValuesAreFreed)
{
    int detruits = 0;
    TAssociationCardinalObjet a(true);
    a.Associer(5, nullptr); // absent key: nothing
    EXPECT_EQ(a.NombreCles(), 0);

    // Both objects start outside the map, so the test can tell which of them the map frees and
    // which one stays its own responsibility.
    auto* x = new TCompte(&detruits);
    auto* y = new TCompte(&detruits);
    a.Associer(5, x);
    EXPECT_EQ(a.Valeur(5), x);
    EXPECT_EQ(a.Valeur(6), nullptr);
    a.Associer(5, x); // same object again: nothing
    a.Associer(5, y); // replaced, the old value is not freed
    EXPECT_EQ(detruits, 0);
    EXPECT_EQ(a.Valeur(5), y);
    a.Associer(5, nullptr); // removes and frees
    EXPECT_EQ(detruits, 1);
    EXPECT_FALSE(a.Existe(5));
    // x left the map when y replaced it, so the test has to delete it. This takes the count from 1
    // to 2.
    delete x;

    TAssociationCardinalObjet empruntes(false);
    TCompte z(&detruits);
    empruntes.Associer(1, &z);
    // The result is the number of keys removed, so a second call on the same key gives 0. The map
    // does not own z, which lives on the stack: freeing it would be an error, and the count must
    // stay at 2.
    EXPECT_EQ(empruntes.SupprimerCle(1), 1);
    EXPECT_EQ(empruntes.SupprimerCle(1), 0);
    EXPECT_EQ(detruits, 2);
}

TEST(TemplateAssoc, SharedValueFreedWithItsLastKey)
{
    int detruits = 0;
    {
        // The second flag lets one object stand under several keys. Removing key 1 must leave x
        // alive because key 2 still refers to it.
        TAssociationCardinalObjet a(true, true);
        auto* x = new TCompte(&detruits);
        a.Associer(1, x);
        a.Associer(2, x);
        a.SupprimerCle(1);
        EXPECT_EQ(detruits, 0);
        a.SupprimerCle(2);
        EXPECT_EQ(detruits, 1);

        auto* y = new TCompte(&detruits);
        auto* w = new TCompte(&detruits);
        a.Associer(3, y);
        a.Associer(4, y);
        a.Associer(5, w);
        // Three keys hold two objects, so the count goes from 1 to 3. Freeing per key would delete
        // y twice.
        a.Vider(); // y once, w once
        EXPECT_EQ(detruits, 3);
        a.Associer(6, new TCompte(&detruits));
    } // destruction clears
    EXPECT_EQ(detruits, 4);
}

TEST(TemplateAssoc, KeyWalksAndQueuedRemovals)
{
    TAssociationCardinalObjet a(false);
    uint32_t cle = 0;
    EXPECT_FALSE(a.PremiereCle(cle));
    TObject o1, o2, o3;
    a.Associer(30, &o3);
    a.Associer(10, &o1);
    a.Associer(20, &o2);

    std::vector<uint32_t> cles;
    // Keys come out in ascending order although they went in as 30, 10, 20. Removals are queued
    // instead of applied, so the map does not change under the walk.
    for (bool ok = a.PremiereCle(cle); ok; ok = a.CleSuivante(cle)) {
        cles.push_back(cle);
        // A null second argument queues the key whatever its value. A non-null one, as with &o1
        // below, removes the key when it is paired with that very object.
        if (cle != 20)
            a.PreparerSuppression(cle, nullptr);
    }
    EXPECT_EQ(cles, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_FALSE(a.CleSuivante(cle)); // stays at the end
    a.PreparerSuppression(20, &o1);   // pair not present: not counted
    a.PreparerSuppression(99, nullptr);
    // Four removals were queued; 10 and 30 take effect, while 20 has another value and 99 does not
    // exist.
    EXPECT_EQ(a.AppliquerSuppressions(), 2);
    EXPECT_EQ(a.NombreCles(), 1);
    EXPECT_EQ(a.Valeur(20), &o2);

    a.PreparerSuppression(20, nullptr);
    a.AnnulerSuppressions();
    // A cancelled queue leaves nothing to apply, so key 20 survives for the walk below.
    EXPECT_EQ(a.AppliquerSuppressions(), 0);

    uint32_t trouve = 0;
    EXPECT_TRUE(a.Parcourir([&](const uint32_t& k, TObject* const&) {
        trouve = k;
        return true;
    }));
    EXPECT_EQ(trouve, 20u);
}

TEST(TemplateAssoc, StringKeysAreCaseSensitiveInByteOrder)
{
    TAssociationStringObject a(false);
    TObject x, y, z;
    a.Associer("abc", &x);
    a.Associer("Abc", &y);
    a.Associer("B", &z);
    EXPECT_EQ(a.NombreCles(), 3);
    EXPECT_EQ(a.Valeur("abc"), &x);
    EXPECT_FALSE(a.Existe("ABC"));
    std::string k;
    TObject* v = nullptr;
    std::vector<std::string> ordre;
    for (bool ok = a.PremiereEntree(k, v); ok; ok = a.EntreeSuivante(k, v))
        ordre.push_back(k);
    // Byte order puts capitals before small letters: 'A' is 0x41, 'B' 0x42 and 'a' 0x61.
    EXPECT_EQ(ordre, (std::vector<std::string>{"Abc", "B", "abc"}));

    TAssociationStringClass classes;
    classes.Associer("TObject", TObject::Classe());
    EXPECT_EQ(classes.Valeur("TObject"), TObject::Classe());
    EXPECT_EQ(classes.Valeur("tobject"), nullptr);
}

TEST(TemplateAssoc, NullValuesOfOtherMembers)
{
    // The first constructor argument is the null value: associating it removes the key, and
    // looking up an absent key returns it.
    TAssociationCardinalString noms("", true);
    noms.Associer(1, "Lundi");
    noms.Associer(2, "Mardi");
    noms.Associer(3, "Lundi");
    uint32_t cle = 0;
    // Keys 1 and 3 both hold "Lundi"; the lower key is the one reported.
    EXPECT_TRUE(noms.CleDeValeur("Lundi", cle));
    EXPECT_EQ(cle, 1u);
    EXPECT_FALSE(noms.CleDeValeur("Jeudi", cle));
    noms.Associer(1, "");
    EXPECT_FALSE(noms.Existe(1));
    EXPECT_EQ(noms.Valeur(1), "");

    std::string valeur;
    std::vector<std::string> distinctes;
    // Distinct values are walked in value order, not key order: with key 1 gone, key order would
    // give "Mardi" (2) before "Lundi" (3).
    for (bool ok = noms.PremiereValeur(valeur); ok; ok = noms.ValeurSuivante(valeur))
        distinctes.push_back(valeur);
    EXPECT_EQ(distinctes, (std::vector<std::string>{"Lundi", "Mardi"}));

    TAssociationClasseClasse cc;
    // The null value of this map is the class of TObject, so an absent key yields that class
    // rather than a null pointer.
    EXPECT_EQ(cc.Valeur(TObjetInterfacable::Classe()), TObject::Classe());
    cc.Associer(TObjetInterfacable::Classe(), TObject::Classe()); // null value: nothing
    EXPECT_EQ(cc.NombreCles(), 0);
}

TEST(AssociationIdentifiantObject, OrderAndHelpers)
{
    // Bytes 7 and 15 are the most significant bytes of the two little-endian halves, so setting
    // them alone decides sign and order.
    auto id = [](uint8_t octet7, uint8_t octet15) {
        TGUID g;
        g.Octets[7] = octet7;
        g.Octets[15] = octet15;
        return g;
    };
    // Bytes 0-7 are a signed little-endian integer: byte 7 >= 0x80 is negative.
    EXPECT_EQ(ComparerIdentifiants(id(0x80, 0), id(0x7F, 0)), -1);
    // With equal first halves the second decides, and it is signed as well: 0x90 in byte 15 makes
    // it negative, so the left side is greater.
    EXPECT_EQ(ComparerIdentifiants(id(0x01, 0), id(0x01, 0x90)), 1);
    EXPECT_EQ(ComparerIdentifiants(id(0x01, 2), id(0x01, 2)), 0);
    EXPECT_TRUE(IdentifiantInferieur(id(0xFF, 0), id(0, 0)));
    EXPECT_TRUE(IdentifiantsDifferents(id(1, 0), id(2, 0)));

    TGUID a, b;
    EXPECT_EQ(NouvelIdentifiant(a), 0);
    EXPECT_EQ(NouvelIdentifiant(b), 0);
    EXPECT_FALSE(IdentifiantsEgaux(a, b));
    // The high half of byte 7 holds the UUID version, and 4 marks a random identifier.
    EXPECT_EQ(a.Octets[7] >> 4, 4);

    TBinaryFormatter f;
    EcrireIdentifiant(a, f);
    EXPECT_EQ(f.GetTaille(), 16);
    // Writing left the position after the 16 bytes, so it must go back to the start before
    // reading.
    f.SetPosition(0);
    TGUID lu;
    LireIdentifiant(lu, f);
    EXPECT_EQ(lu, a);

    TAssociationIdentifiantObject objets(false);
    TObject o;
    objets.Associer(a, &o);
    EXPECT_EQ(objets.Valeur(a), &o);
    EXPECT_EQ(objets.Valeur(b), nullptr);
}
