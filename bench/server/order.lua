-- POSTs one new order per request; the body is the ORDER_BODY environment
-- variable's file.
local f = assert(io.open(os.getenv("ORDER_BODY"), "r"))
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "application/json"
