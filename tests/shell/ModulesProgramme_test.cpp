#include "shell/ModulesProgramme.h"

#include "runtime/ClasseFinalisable.h"
#include "runtime/GestionnaireNomsDeClasse.h"

#include <gtest/gtest.h>

namespace {

void verifierClasses()
{
    for (const char* nom : {"TParametreReferenceArticle", "TArticleReseau", "TBaseReseau", "TParametreObjetReseau",
                            "TIPEndPoint", "TTableauIndices", "TBase", "TListeParametresPublies", "TErreur"})
        EXPECT_NE(TGestionnaireNomsDeClasse::ClasseDuNom(nom), nullptr) << nom;
}

} // namespace

// The program's start-up sequence runs through and leaves behind the classes
// that streams name: those of the object database, of the network base and
// of the network parameters.
TEST(ModulesProgramme, DemarrageEtFinDesModules)
{
    ASSERT_NO_THROW(InitialiserModulesProgramme());
    verifierClasses();
    ASSERT_NO_THROW(FinaliserModulesProgramme());
}

// After the end-of-program pass the same start-up registers every class
// again (the test fixture starts the modules once per test).
TEST(ModulesProgramme, UnSecondDemarrageEnregistreLesMemesClasses)
{
    InitialiserModulesProgramme();
    TClasseFinalisable::FinaliserClasses();
    FinaliserModulesProgramme();
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TBase"), nullptr);
    InitialiserModulesProgramme();
    verifierClasses();
    TClasseFinalisable::FinaliserClasses();
    FinaliserModulesProgramme();
}
