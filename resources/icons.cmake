# The Lucide icons the interface draws, by name. Only these are embedded.
set(SPINWELL_ICONS
  building-2 user lock eye eye-off
)
