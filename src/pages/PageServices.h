/*
 * Groups references to shared services. The struct owns none of them, so every service must
 * outlive any copy of it.
 */
#pragma once

class CepService;
class ClienteService;
class EmpresaConfigService;
class PagamentoService;
class ProdutoService;
class RequestCache;
class TabelaPrecoService;

// The services the screens read and write through.
struct PageServices
{
    ClienteService &clientes;
    ProdutoService &produtos;
    TabelaPrecoService &tabelasPreco;
    EmpresaConfigService &empresaConfig;
    PagamentoService &pagamentos;
    CepService &cep;
    RequestCache &cache;
};
