#include "webservice/TraitementSvcW.h"

#include "model/placement/SupTauxOccupation.h"

TTraitementSvcW::TTraitementSvcW(const TableOperationsSoap& table) : table_(table) {}

const DocumentsSvcW& TTraitementSvcW::Documents() const
{
    std::call_once(documentsFaits_, [this] { documents_ = ChargerDocumentsSvcW(table_); });
    return *documents_;
}

void TTraitementSvcW::PreparerServices(bool rpcLiteral)
{
    forme_ = rpcLiteral ? FormeMessagesSoap::Litterale : FormeMessagesSoap::Encodee;
}

std::string TTraitementSvcW::Document(TDocumentSvcW document, bool rpcLiteral)
{
    const DocumentsSvcW& documents = Documents();
    switch (document) {
    case TDocumentSvcW::Wsdl:
        return rpcLiteral ? documents.DocumentWsdlLiteral : documents.DocumentWsdlEncode;
    case TDocumentSvcW::Manuel:
        return documents.PageManuel;
    case TDocumentSvcW::Appels:
        return documents.PageAppels;
    default:
        return documents.PageAccueil;
    }
}

void TTraitementSvcW::TraiterSoap(const TRequeteHttp& requete, std::string& reponse)
{
    // The occupation figures still waiting since the base was read are
    // computed before any operation reads them or changes what they are
    // computed from.
    AssurerTauxOccupation();
    InvoquerSoap(table_, forme_, requete.SoapAction, requete.Corps, reponse);
}

std::string TTraitementSvcW::SimplifierTypesReponse(const std::string& reponse)
{
    return ::SimplifierTypesReponse(reponse);
}
