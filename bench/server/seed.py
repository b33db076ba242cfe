#!/usr/bin/env python3
"""Fills the reference server (started with --demo) up to 200 customers and
writes the very same records for json-server, plus the bodies the create
case sends. Usage: seed.py PORT WORKDIR; prints the session cookie."""
import json
import sys
import urllib.request

port, work = int(sys.argv[1]), sys.argv[2]
base = f"http://127.0.0.1:{port}"
TOTAL = 200


def call(method, path, body=None, cookie=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(base + path, data=data, method=method)
    request.add_header("Content-Type", "application/json")
    if cookie:
        request.add_header("Cookie", cookie)
    with urllib.request.urlopen(request, timeout=30) as answer:
        return answer.headers.get_all("Set-Cookie") or [], json.loads(answer.read() or b"null")


cookies, _ = call("POST", "/api/Auth/v1/login",
                  {"codigoEmpresa": "DEMO", "username": "admin", "password": "admin123"})
cookie = "; ".join(c.split(";")[0] for c in cookies if c.startswith("sw_access="))


def new_customer(n):
    return {"codCliente": 0, "nome": f"Cliente de carga {n:03d}", "telefone": "",
            "celular": f"(11) 9{n:04d}-0000", "email": f"carga{n}@example.com", "cpf": "", "cnpj": "",
            "flgTipoCliente": "F", "creditos": 0, "dtaNascimento": "", "isActive": "Y",
            "lstEnderecos": [{"codEndereco": 0, "logradouro": "Rua das Flores", "numero": str(n),
                              "bairro": "Centro", "cidade": "São Paulo", "uf": "SP", "cep": "01001000",
                              "complemento": "", "flgEnderecoPadrao": "Y", "isActive": "Y"}],
            "lstTabelacoes": [{"codTabelacao": 1, "flgPadrao": "Y"}]}


_, page = call("GET", "/api/Clientes/v1?itemsPerPage=1000", cookie=cookie)
have = page["pagination"]["totalRecords"]
for n in range(have, TOTAL):
    call("POST", "/api/Clientes/v1", new_customer(n), cookie)

_, page = call("GET", "/api/Clientes/v1?itemsPerPage=1000", cookie=cookie)
records = []
for row in page["data"]:
    _, full = call("GET", f"/api/Clientes/v1/{row['codCliente']}", cookie=cookie)
    record = full["data"][0]
    record["id"] = record["codCliente"]
    records.append(record)
with open(f"{work}/db.json", "w") as out:
    json.dump({"clientes": records}, out, ensure_ascii=False)
with open(f"{work}/create-reference.json", "w") as out:
    json.dump(new_customer(999), out, ensure_ascii=False)
body = new_customer(999)
with open(f"{work}/create-json-server.json", "w") as out:
    json.dump(body, out, ensure_ascii=False)
print(cookie)
print(records[len(records) // 2]["codCliente"])
