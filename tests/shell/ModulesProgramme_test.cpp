#include "shell/ModulesProgramme.h"

#include "runtime/GestionnaireNomsDeClasse.h"

#include <gtest/gtest.h>

// The program's start-up sequence runs through and leaves behind the classes
// that streams name: those of the object database, of the network base and
// of the network parameters.
TEST(ModulesProgramme, DemarrageEtFinDesModules)
{
    ASSERT_NO_THROW(InitialiserModulesProgramme());
    for (const char* nom : {"TParametreReferenceArticle", "TArticleReseau", "TBaseReseau", "TParametreObjetReseau",
                            "TIPEndPoint", "TTableauIndices"})
        EXPECT_NE(TGestionnaireNomsDeClasse::ClasseDuNom(nom), nullptr) << nom;
    ASSERT_NO_THROW(FinaliserModulesProgramme());
}
