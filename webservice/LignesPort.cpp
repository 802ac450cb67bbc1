/*
 * Builds the message keys of the services, the text and count checks that refuse under them, and
 * the parts of the port builder that need no template. The full keys are all put together by
 * CleMessageSvcW, so a check and the port's list of keys spell them alike. The builder notes keys
 * in its port as rows are declared; ListingPortSvcW then renders the port's operations as text.
 */
#include "webservice/LignesPort.h"

#include "runtime/SysUtils.h"

#include <algorithm>

std::string CleMessageSvcW(std::string_view mot, std::string_view cause)
{
    std::string cle = "SupSvcW";
    cle += mot;
    cle += cause;
    return cle;
}

std::vector<std::string> ClesChampTexteSvcW(std::string_view motService, const ChampTexteSvcW& champ)
{
    const std::string base = CleMessageSvcW(motService, champ.Mot);
    std::vector<std::string> cles;
    if (champ.Obligatoire)
        cles.push_back(base + "Vide");
    cles.push_back(base + "AvecEspaces");
    cles.push_back(base + "TropLong_D");
    return cles;
}

RegleTexteSvcW RegleTexteSvcW::DuChamp(std::string_view motService, const ChampTexteSvcW& champ)
{
    const std::string base = CleMessageSvcW(motService, champ.Mot);
    // An optional field gets an empty Vide, from which Verifier later deduces that the text may be
    // empty.
    return {champ.Maximum, champ.Obligatoire ? base + "Vide" : std::string(), base + "AvecEspaces",
            base + "TropLong_D"};
}

void RegleTexteSvcW::Verifier(std::string_view texte) const
{
    VerifierTexteChampSvcW(texte, !Vide.empty(), Maximum, Vide, Espaces, TropLong);
}

std::function<std::string(const std::string&)> PreparationProprietaireSvcW(std::string_view motService)
{
    // The key is built now and held by value: motService is only a view and may be gone when the
    // operation runs.
    return [cle = CleMessageSvcW(motService, "EchecModificationProprietaireNonAdmin")](const std::string& nom) {
        return CodeProprietaireSvcW(nom, cle);
    };
}

std::function<uint32_t(const uint32_t&)> PreparationEffectifSvcW(std::string_view motService, uint32_t maximum)
{
    return [cle = CleMessageSvcW(motService, "EffectifTropGrand"), maximum](const uint32_t& effectif) {
        // The bound itself is accepted: with a maximum of 500, 500 is returned and 501 refused.
        if (effectif > maximum)
            LeverErreurCleSvcW(cle);
        return effectif;
    };
}

std::string lignes_detail::ArgumentRefus(const DateSvcW& date)
{
    return FormatDateTime("dddd d mmmm yyyy", date.Valeur);
}

ConstructeurPortSvcW::ConstructeurPortSvcW(TableOperationsSoap& table, size_t port) : table_(table), port_(port)
{
    if (port >= table.Ports().size())
        throw EInvalidOperation("Port inconnu : " + IntToStr(static_cast<long long>(port)));
}

std::string ConstructeurPortSvcW::CleMessage(std::string_view cause)
{
    PortSoap& port = table_.PortModifiable(port_);
    std::string cle = CleMessageSvcW(port.Mot, cause);
    // Several rows may ask for the same key; it is listed once, at its first request.
    if (std::find(port.ClesMessages.begin(), port.ClesMessages.end(), cle) == port.ClesMessages.end())
        port.ClesMessages.push_back(cle);
    return cle;
}

ConstructeurPortSvcW& ConstructeurPortSvcW::ChampsTexte(std::initializer_list<ChampTexteSvcW> champs)
{
    // CleMessage adds the prefix and the service word itself, so both are cut from the full key
    // first: for Matieres, SupSvcWMatieresLibelleVide loses 7 + 8 characters and LibelleVide is
    // passed on.
    for (const ChampTexteSvcW& champ : champs)
        for (const std::string& cle : ClesChampTexteSvcW(Port().Mot, champ))
            CleMessage(cle.substr(std::string_view("SupSvcW").size() + Port().Mot.size()));
    return *this;
}

void ConstructeurPortSvcW::ParametresIncoherents(const std::string& nom)
{
    throw EInvalidOperation("Noms de param\xE8tres en nombre diff\xE9rent des arguments : " + nom);
}

std::string ListingPortSvcW(const TableOperationsSoap& table, size_t port)
{
    std::string listing;
    int index = 0;
    for (const OperationSoap* op : table.OperationsDuPort(port)) {
        // The index starts at 0 in each port, so an operation inserted in the middle renumbers
        // those after it.
        listing += IntToStr(index++) + " " + op->Nom + "(";
        for (size_t i = 0; i < op->Parametres.size(); ++i) {
            if (i > 0)
                listing += ", ";
            listing += op->Parametres[i].Nom + ": " + NomXmlType(op->Parametres[i].Type);
        }
        listing += ") -> ";
        listing += op->AvecResultat ? NomXmlType(op->Resultat) : std::string("void");
        listing += "\n";
    }
    return listing;
}
