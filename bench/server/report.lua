-- Prints one machine-readable line at the end of a wrk run:
-- RESULT <requests per second> <p50 ms> <p99 ms> <non-2xx answers> <socket errors>
local failures = 0
response = function(status, headers, body)
  if status < 200 or status >= 300 then failures = failures + 1 end
end

done = function(summary, latency, requests)
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout
  io.write(string.format("RESULT %.1f %.2f %.2f %d %d\n",
    summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, failures, errors))
end
