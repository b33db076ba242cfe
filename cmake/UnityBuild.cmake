# A unity build (CMAKE_UNITY_BUILD, used by scripts/package) compiles a few
# source files as one, so names each keeps to itself in an anonymous
# namespace meet their neighbours'. The files below share such a name with
# another one (a Row, kScreen, kRead, text()...) and so are compiled alone;
# which files end up together changes whenever files are added. A new clash
# shows as a "redefinition" naming both files: add one of them here.
if(SPINWELL_BUILD_SERVER)
  file(GLOB spinwell_route_files ${PROJECT_SOURCE_DIR}/server/resources/*Routes.cpp)
  set_source_files_properties(${spinwell_route_files}
    ${PROJECT_SOURCE_DIR}/server/demo/DemoOrderSeeder.cpp
    DIRECTORY ${PROJECT_SOURCE_DIR}/server PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
set(spinwell_alone
  features/pedidoDetalhes/ServiceReceipt.cpp
  host/ScreenTable.cpp
  pages/clientes/ClientesPage.cpp
  pages/configuracoes/PerfilForm.cpp
  pages/inicio/InicioShortcuts.cpp
  pages/inicio/WelcomePage.cpp
  pages/pagamentos/TransacoesPagamentoPage.cpp
  pages/pedidos/PedidosPage.cpp
  pages/producao/ConferenciaChecklist.cpp
  pages/producao/ConferenciaPage.cpp
  pages/tabelasPreco/TabelasPrecoPage.cpp
  pages/usuarios/PermissoesDialog.cpp
  pages/usuarios/UsuariosPage.cpp
  services/Etapas.cpp
  services/FormaPagamento.cpp
  services/Pedido.cpp
  services/PedidoCodes.cpp
  services/StatusPagamento.cpp
  session/SessionUser.cpp)
list(TRANSFORM spinwell_alone PREPEND ${PROJECT_SOURCE_DIR}/src/)
set_source_files_properties(${spinwell_alone}
  DIRECTORY ${PROJECT_SOURCE_DIR}/src PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
