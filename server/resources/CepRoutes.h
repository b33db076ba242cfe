#pragma once

class Router;

// GET /ws/{cep}/json/: postal-code lookups from the built-in directory. It
// needs no session: the client asks it outside its signed-in requests.
class CepRoutes
{
public:
    void registerRoutes(Router &router);
};
