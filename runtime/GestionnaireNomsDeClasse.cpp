#include "runtime/GestionnaireNomsDeClasse.h"

#include <map>
#include <memory>
#include <string>

namespace {

using Association = std::map<std::string, const TClasse*, std::less<>>;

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
        a = std::make_unique<Association>();
        TClasseFinalisable::Enregistrer<TGestionnaireNomsDeClasse>();
    }
    (*a)[classe->ClassName()] = classe;
}

const TClasse* TGestionnaireNomsDeClasse::ClasseDuNom(std::string_view nom)
{
    auto& a = association();
    if (!a)
        return nullptr;
    auto it = a->find(nom);
    return it == a->end() ? nullptr : it->second;
}

void TGestionnaireNomsDeClasse::Finaliser()
{
    association().reset();
}
