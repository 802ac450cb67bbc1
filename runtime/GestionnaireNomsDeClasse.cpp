/*
 * Keeps one map from class name to descriptor, created by the first registration and dropped by
 * Finaliser. Lookups before the first or after the last simply find nothing.
 */
#include "runtime/GestionnaireNomsDeClasse.h"

#include "runtime/AssociationStringClass.h"

#include <memory>
#include <string>

namespace {

using Association = TAssociationStringClass;

std::unique_ptr<Association>& association()
{
    static std::unique_ptr<Association> a;
    return a;
}

} // namespace

void TGestionnaireNomsDeClasse::EnregistrerClasse(const TClasse* classe)
{
    if (!classe)
        return;
    auto& a = association();
    if (!a) {
        a = std::make_unique<Association>(false, false);
        // Tied to the creation of the map, so further registrations do not enrol the holder again.
        TClasseFinalisable::Enregistrer<TGestionnaireNomsDeClasse>();
    }
    a->Associer(classe->ClassName(), classe);
}

const TClasse* TGestionnaireNomsDeClasse::ClasseDuNom(std::string_view nom)
{
    auto& a = association();
    if (!a)
        return nullptr;
    return a->Valeur(std::string(nom));
}

void TGestionnaireNomsDeClasse::Finaliser()
{
    association().reset();
}
