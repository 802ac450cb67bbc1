// Network objects: identifier registry, reference and content formats,
// declarations and their exchange between two sets of objects.
#include "messaging/ClientServeur.h"
#include "messaging/ObjetReseau.h"
#include "messaging/OrdreReseau.h"
#include "messaging/ParametresReseau.h"
#include "runtime/ArrayInstances.h"
#include "runtime/ArrayOfObject.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"
#include "runtime/RamasseMiettes.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

namespace {

using Octets = std::vector<uint8_t>;

Octets octetsDe(TBinaryFormatter& f)
{
    const uint8_t* p = f.GetMemoire();
    // A formatter that has written nothing may have no memory yet; a null pointer gives an empty
    // vector instead of a range built on it.
    return p ? Octets(p, p + f.GetTaille()) : Octets();
}

Octets chaine(const std::string& s)
{
    // Strings are written as a 4-byte little-endian length and then the characters. Just the low
    // length byte is filled, so s must stay under 256 characters: "TObjetEssai" starts with 0B 00
    // 00 00.
    Octets o{uint8_t(s.size()), 0, 0, 0};
    o.insert(o.end(), s.begin(), s.end());
    return o;
}

// A network object with some content: an integer.
class TObjetEssai : public TCustomSerializable, public IObjetReseau, public ISerialisableContenu {
    QZ_CLASSE(TObjetEssai)
    TObjetEssai() = default;
    explicit TObjetEssai(TVierge v) : TCustomSerializable(v) {}
    void SetIdent(const TGUID& g) override { ident = g; }
    TGUID GetIdent() override { return ident; }
    // The list takes over the declaration created here, which is why nothing deletes it on this
    // side.
    void DeclarerObjet(TDeclarationObjetsReseau& d) override { d.AjouterDeclaration(new TInfoDeclarationObjetReseau(this)); }
    void AppliquerDeclaration(TDeclarationObjetsReseau& d) override
    {
        // Takes the first declaration whose class name equals this object's own. A derived class
        // does not match its base, so a TAutreObjetEssai skips the entries of TObjetEssai.
        for (int32_t i = 0; i < d.NombreDeclarations(); ++i) {
            auto* info = dynamic_cast<TInfoDeclarationObjetReseau*>(d.Declaration(i));
            if (info && info->NomClasse() == ClassName()) {
                // Extraction removes the entry, so a second object of the same class would get the
                // next one. The unique_ptr frees it even if Appliquer throws, and the return is
                // needed because the later positions have shifted.
                std::unique_ptr<TCustomInfoDeclaration> pris(d.ExtraireDeclaration(i));
                pris->Appliquer(this);
                return;
            }
        }
    }
    void EcrireIdent(IFormatter& f) override { EcrireIdentifiant(ident, f); }
    void LireIdent(IFormatter& f) override { LireIdentifiant(ident, f); }
    void EcrireContenuObjet(IFormatter& f) override { f.EcrireInteger(valeur); }
    void LireContenuObjet(IFormatter& f) override { f.LireInteger(valeur); }

    TGUID ident;
    int32_t valeur = 0;
};
QZ_DEFINIR_CLASSE(TObjetEssai, TCustomSerializable)

// A second class of network object, so that declarations can be told apart.
class TAutreObjetEssai : public TObjetEssai {
    QZ_CLASSE(TAutreObjetEssai)
    using TObjetEssai::TObjetEssai;
};
QZ_DEFINIR_CLASSE(TAutreObjetEssai, TObjetEssai)

struct ObjetsReseau : qztest::Modules<qztest::Couche::Messaging> {
    void SetUp() override
    {
        // The base set-up comes first because the registrations below go into the runtime it
        // prepares. Readers need these names to find the class from the name in the stream.
        Modules::SetUp();
        TGestionnaireNomsDeClasse::EnregistrerClasse(TObjetEssai::Classe());
        TGestionnaireNomsDeClasse::EnregistrerClasse(TAutreObjetEssai::Classe());
    }
};

TGUID guid(uint8_t premier)
{
    TGUID g;
    g.Octets[0] = premier;
    // The last byte keeps the identifier from being null, which Enregistrer would replace by a new
    // one, and shows that all 16 bytes travel in order.
    g.Octets[15] = 0xEE;
    return g;
}

TEST_F(ObjetsReseau, RegistryGivesIdentifiersAndKeepsTheLaterOfTwoObjects)
{
    TObjetEssai a, b, c;
    EXPECT_FALSE(TGestionnaireIdentificationReseau::Retirer(&a)) << "no registry yet";
    ASSERT_TRUE(TGestionnaireIdentificationReseau::Enregistrer(&a));
    EXPECT_NE(TGUID{}, a.ident) << "a null identifier is replaced by a new one";
    EXPECT_EQ(&a, TGestionnaireIdentificationReseau::ObjetParIdentifiant(a.ident));

    TCustomSerializable pasReseau;
    // A plain serializable object does not implement IObjetReseau, so it has no identifier to
    // register and is refused.
    EXPECT_FALSE(TGestionnaireIdentificationReseau::Enregistrer(&pasReseau));

    b.ident = guid(7);
    c.ident = guid(7);
    TGestionnaireIdentificationReseau::Enregistrer(&b);
    // c takes the entry of guid(7) over from b, whose own ident field stays as it was. Retirer(&b)
    // must therefore compare the object as well as the identifier, or it would remove c's entry.
    TGestionnaireIdentificationReseau::Enregistrer(&c);
    EXPECT_EQ(&c, TGestionnaireIdentificationReseau::ObjetParIdentifiant(guid(7)));
    EXPECT_FALSE(TGestionnaireIdentificationReseau::Retirer(&b));
    EXPECT_EQ(TGUID{}, b.ident) << "the identifier is reset even when the entry is another object's";
    EXPECT_EQ(&c, TGestionnaireIdentificationReseau::ObjetParIdentifiant(guid(7)));
    EXPECT_TRUE(TGestionnaireIdentificationReseau::Retirer(&c));
    EXPECT_EQ(nullptr, TGestionnaireIdentificationReseau::ObjetParIdentifiant(guid(7)));
    // The successful Retirer reset c's identifier, so a second call has nothing left to look up.
    EXPECT_FALSE(TGestionnaireIdentificationReseau::Retirer(&c)) << "null identifier";
}

TEST_F(ObjetsReseau, ReferenceResolvesToTheLiveObjectOrToNothing)
{
    TObjetEssai vivant;
    vivant.ident = guid(3);
    TGestionnaireIdentificationReseau::Enregistrer(&vivant);

    TBinaryFormatter f;
    TObjetEssai image;
    // image is never registered; it just lends its identifier to the stream, so a match on reading
    // must come from the registry, which holds vivant.
    image.ident = guid(3);
    f.EcrireObjet(&image, TFSObjetParReference::Instance());
    image.ident = guid(4); // nobody has it
    f.EcrireObjet(&image, TFSObjetParReference::Instance());

    Octets attendu = chaine("TObjetEssai");
    Octets nomFormat = chaine("TFSObjetParReference");
    attendu.insert(attendu.end(), nomFormat.begin(), nomFormat.end());
    const TGUID g3 = guid(3);
    attendu.insert(attendu.end(), g3.Octets.begin(), g3.Octets.end());
    Octets ecrit = octetsDe(f);
    ASSERT_GE(ecrit.size(), attendu.size());
    // Just the first reference is compared: class name, format name, 16 identifier bytes. The
    // second one follows it in the same buffer.
    EXPECT_EQ(attendu, Octets(ecrit.begin(), ecrit.begin() + static_cast<long>(attendu.size())));

    f.SetPosition(0);
    EXPECT_EQ(&vivant, f.LireObjet()) << "a reference is not a new object";
    EXPECT_EQ(nullptr, f.LireObjet()) << "unknown identifier: nothing, and no temporary left behind";
    // The unresolved reference was still read to its end, so the stream stays aligned for whatever
    // would follow.
    EXPECT_EQ(f.GetTaille(), f.GetPosition());
}

TEST_F(ObjetsReseau, ContentIsReadIntoTheLiveObject)
{
    TObjetEssai vivant;
    vivant.ident = guid(9);
    TGestionnaireIdentificationReseau::Enregistrer(&vivant);
    TObjetEssai image;
    image.ident = guid(9);
    // vivant.valeur is still 0, so finding 1234 in it after the read proves that the content went
    // into the registered object and not into a new one.
    image.valeur = 1234;

    TBinaryFormatter f;
    f.EcrireObjet(&image, TFSContenuObjet::Instance());
    f.SetPosition(0);
    EXPECT_EQ(&vivant, f.LireObjet());
    EXPECT_EQ(1234, vivant.valeur);

    // Without a live object the content cannot be stepped over.
    TGestionnaireIdentificationReseau::Retirer(&vivant);
    f.SetPosition(0);
    EXPECT_THROW(f.LireObjet(), EReadError);
}

TEST_F(ObjetsReseau, MissingInterfaceWritesOnlyTheTwoNames)
{
    TBinaryFormatter f;
    TCustomSerializable rien;
    TGestionnaireNomsDeClasse::EnregistrerClasse(TCustomSerializable::Classe());
    // The object offers nothing for the request format, so no content follows the class name and
    // the format name.
    f.EcrireObjet(&rien, TFSModeRequete::Instance());
    Octets attendu = chaine("TCustomSerializable");
    Octets nomFormat = chaine("TFSModeRequete");
    attendu.insert(attendu.end(), nomFormat.begin(), nomFormat.end());
    EXPECT_EQ(attendu, octetsDe(f));
}

TEST_F(ObjetsReseau, DeclarationBytesAndExchangeBetweenTwoSides)
{
    // One side: three objects registered with their identifiers.
    TObjetEssai a;
    TAutreObjetEssai b;
    // The identifiers are set before registration, because a null one would be replaced by a
    // generated value.
    a.ident = guid(1);
    b.ident = guid(2);
    TGestionnaireIdentificationReseau::Enregistrer(&a);
    TGestionnaireIdentificationReseau::Enregistrer(&b);

    TDeclarationObjetsReseau declarations;
    a.DeclarerObjet(declarations);
    b.DeclarerObjet(declarations);
    TCustomSerializable sansIdent;
    // An object without a network identifier still takes a place in the list, here the last one.
    declarations.AjouterDeclaration(new TInfoDeclarationObjetReseau(&sansIdent));
    ASSERT_EQ(3, declarations.NombreDeclarations());

    // A declaration on its own: class name, then the 16 identifier bytes.
    TBinaryFormatter un;
    declarations.Declaration(0)->Serialiser(un, nullptr);
    Octets attendu = chaine("TObjetEssai");
    const TGUID g1 = guid(1);
    attendu.insert(attendu.end(), g1.Octets.begin(), g1.Octets.end());
    EXPECT_EQ(attendu, octetsDe(un));

    TBinaryFormatter f;
    // The bytes are taken before Retirer, which resets the identifiers of a and b.
    f.EcrireObjet(&declarations, TFSDeclarationObjet::Instance());

    // The other side reads the list and takes over the identifiers.
    TGestionnaireIdentificationReseau::Retirer(&a);
    TGestionnaireIdentificationReseau::Retirer(&b);
    TObjetEssai a2;
    TAutreObjetEssai b2;
    // a2 and b2 have null identifiers and so receive new ones here; applying the declarations must
    // replace these, in the registry too.
    TGestionnaireIdentificationReseau::Enregistrer(&a2);
    TGestionnaireIdentificationReseau::Enregistrer(&b2);
    f.SetPosition(0);
    auto lues = LireObjetDe<TDeclarationObjetsReseau>(f);
    ASSERT_TRUE(lues);
    ASSERT_EQ(3, lues->NombreDeclarations());
    // b2 goes first on purpose: its declaration is at position 1, so it must be found by class and
    // not by order. a2 then takes position 0, and the entry of sansIdent is the one left.
    b2.AppliquerDeclaration(*lues);
    a2.AppliquerDeclaration(*lues);
    EXPECT_EQ(guid(1), a2.ident);
    EXPECT_EQ(guid(2), b2.ident);
    EXPECT_EQ(&a2, TGestionnaireIdentificationReseau::ObjetParIdentifiant(guid(1)));
    EXPECT_EQ(&b2, TGestionnaireIdentificationReseau::ObjetParIdentifiant(guid(2)));
    EXPECT_EQ(1, lues->NombreDeclarations());
    EXPECT_EQ(nullptr, lues->ExtraireDeclaration(1)) << "position equal to the count";
    EXPECT_EQ(nullptr, lues->Declaration(-1));
}

TEST_F(ObjetsReseau, DamagedDeclarationListRaisesAndKeepsTheList)
{
    TDeclarationObjetsReseau declarations;
    TObjetEssai a;
    declarations.AjouterDeclaration(new TInfoDeclarationObjetReseau(&a));
    declarations.AjouterDeclaration(new TInfoDeclarationObjetReseau(&a));
    TBinaryFormatter ecrit;
    // Calling Serialiser directly writes the list's content without the class and format names
    // that EcrireObjet puts in front, which is what Deserialiser expects below.
    declarations.Serialiser(ecrit, nullptr);
    const Octets entier = octetsDe(ecrit);

    // An array holding an object that is not a declaration.
    TBinaryFormatter autre;
    {
        TArrayOfTObject tableau(32, true, false, false);
        // intrus can be serialised and read back like a declaration, so the array itself is well
        // formed; just the type of its element is wrong.
        TDeclarationObjetsReseau intrus;
        tableau.Ajouter(&intrus);
        autre.EcrireObjet(&tableau, nullptr);
    }
    const struct {
        const char* cas;
        Octets octets;
    } cas[] = {
        {"cut in the middle", Octets(entier.begin(), entier.begin() + static_cast<long>(entier.size() / 2))},
        {"cut before the last byte", Octets(entier.begin(), entier.end() - 1)},
        {"unknown class", chaine("TInconnueDuTout")},
        {"element that is not a declaration", octetsDe(autre)},
    };
    TDeclarationObjetsReseau lues;
    for (const auto& c : cas) {
        MemoryStream s;
        s.Write(c.octets.data(), static_cast<int64_t>(c.octets.size()));
        s.SetPosition(0);
        TBinaryFormatter f(&s);
        // The target already holds two declarations. A failed read must leave both in place, so
        // the new content may replace them only once it has been read and checked in full.
        EXPECT_ANY_THROW(declarations.Deserialiser(f, nullptr)) << c.cas;
        EXPECT_EQ(2, declarations.NombreDeclarations()) << c.cas;
    }
    MemoryStream s;
    s.Write(entier.data(), static_cast<int64_t>(entier.size()));
    s.SetPosition(0);
    TBinaryFormatter f(&s);
    // The undamaged bytes load into an empty list, which shows that the failures above came from
    // the damage and not from the way the bytes were produced.
    lues.Deserialiser(f, nullptr);
    EXPECT_EQ(2, lues.NombreDeclarations());
}

} // namespace
