-- POSTs one new customer per request; the body shape is chosen by the
-- CREATE_BODY environment variable's file (written by seed.py per server).
local f = assert(io.open(os.getenv("CREATE_BODY"), "r"))
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "application/json"
