#include "webservice/TraitementSvcW.h"

TTraitementSvcW::TTraitementSvcW(const TableOperationsSoap& table)
    : table_(table), documents_(ChargerDocumentsSvcW(table))
{
}

void TTraitementSvcW::PreparerServices(bool rpcLiteral)
{
    forme_ = rpcLiteral ? FormeMessagesSoap::Litterale : FormeMessagesSoap::Encodee;
}

std::string TTraitementSvcW::Document(TDocumentSvcW document, bool rpcLiteral)
{
    switch (document) {
    case TDocumentSvcW::Wsdl:
        return rpcLiteral ? documents_.DocumentWsdlLiteral : documents_.DocumentWsdlEncode;
    case TDocumentSvcW::Manuel:
        return documents_.PageManuel;
    case TDocumentSvcW::Appels:
        return documents_.PageAppels;
    default:
        return documents_.PageAccueil;
    }
}

void TTraitementSvcW::TraiterSoap(const TRequeteHttp& requete, std::string& reponse)
{
    InvoquerSoap(table_, forme_, requete.SoapAction, requete.Corps, reponse);
}

std::string TTraitementSvcW::SimplifierTypesReponse(const std::string& reponse)
{
    return ::SimplifierTypesReponse(reponse);
}
