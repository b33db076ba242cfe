# The Lucide icons the interface draws, by name. Only these are embedded.
set(SPINWELL_ICONS
  # sign-in
  building-2 user lock eye eye-off
  # pages and menu
  house shield users circle-plus list package tag layers clipboard-list settings file-text chart-bar
  user-check calendar credit-card truck archive bell circle-help
  # frame
  sun moon log-out chevron-up chevron-left chevron-right menu x check keyboard wifi-off
  circle-check circle-alert triangle-alert info
  # lists and controls
  circle-x clock store coins chevron-down chevrons-left chevrons-right refresh-cw trash-2 pencil wallet
  # charging
  arrow-left banknote smartphone copy printer image-off
  # orders and overview
  hand receipt dollar-sign sparkles plus search arrow-right image file-down
  # order entry
  scan-barcode scale shopping-cart camera tags user-plus
  # catalogue and administration
  link image upload ban save percent
  # production
  scan-barcode maximize minimize
)
