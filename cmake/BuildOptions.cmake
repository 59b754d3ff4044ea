# Build-time options of the application. Each one is a cache variable with the
# name the application reads it under; cmake -D<NAME>=<value> overrides it.
# Values are written into one generated header, build_options.h.

set(API_BASE_URL "https://api.dovrenta.app/api/v1" CACHE STRING
    "API base URL of the restaurant service (https, path /api/v1)")
set(REVERB_HOST "" CACHE STRING "Host of the realtime channel (empty: the API host)")
set(REVERB_PORT "" CACHE STRING "Port of the realtime channel (empty: the scheme's default)")
set(REVERB_SCHEME "" CACHE STRING "Scheme of the realtime channel: ws, wss, http or https")
set(REVERB_APP_KEY "5f1c7a9e3b2d4c6f8a0e1b3d5c7f9a2e4b6d8f0a1c3e5b7d9f2a4c6e8b0d1f3a" CACHE STRING
    "Application key of the realtime channel (64 lower-case hex characters)")
set(TABLE_LAUNCHER_BASE_URL "" CACHE STRING "Base address of table links (empty: the service origin)")
set(FIREBASE_API_KEY "" CACHE STRING "Cloud options: API key")
set(FIREBASE_APP_ID "" CACHE STRING "Cloud options: application id")
set(FIREBASE_MESSAGING_SENDER_ID "" CACHE STRING "Cloud options: messaging sender id")
set(FIREBASE_PROJECT_ID "dovrenta-app" CACHE STRING "Cloud options: project id")
set(FIREBASE_STORAGE_BUCKET "dovrenta-app.appspot.com" CACHE STRING "Cloud options: storage bucket")
# The default cloud options, used when the options above are incomplete: the
# project named by FIREBASE_PROJECT_ID and FIREBASE_STORAGE_BUCKET.
set(FIREBASE_DEFAULT_API_KEY "e29bA7_Jue_PjFUf1rTW1KH6wMUr6E4WfaEryMU" CACHE STRING
    "Default cloud options: API key")
set(FIREBASE_DEFAULT_APP_ID "1:482915730164:android:7aedf2a57d711f9224cb43" CACHE STRING
    "Default cloud options: application id")
set(FIREBASE_DEFAULT_MESSAGING_SENDER_ID "482915730164" CACHE STRING
    "Default cloud options: messaging sender id")

# Outside map services: raster tiles, their attribution page, place search and
# driving directions, and the identifier sent to them as the User-Agent.
set(MAP_TILE_URL_TEMPLATE "https://tile.openstreetmap.org/{z}/{x}/{y}.png" CACHE STRING
    "Address of the map's raster tiles, with {z}, {x} and {y} in place of the tile's zoom, column and row")
set(MAP_ATTRIBUTION_URL "https://www.openstreetmap.org/copyright" CACHE STRING
    "Page that the map's attribution line opens")
set(PLACE_SEARCH_BASE_URL "https://nominatim.openstreetmap.org" CACHE STRING
    "Base address of the place search (the map picker asks its path /search)")
set(DIRECTIONS_BASE_URL "https://www.google.com" CACHE STRING
    "Base address of the web map service whose /maps/dir/ link gives driving directions")
set(WEB_MAP_BASE_URL "https://www.openstreetmap.org" CACHE STRING
    "Base address of the web map whose links (?mlat=&mlon=#map=) the customer location form writes")
set(APP_IDENTIFIER "app.dovrenta.desktop" CACHE STRING
    "Application identifier sent as the User-Agent to the map tile and place search services")

# Deployment configuration of the service itself.
set(DOVRENTA_SERVICE_DOMAIN "dovrenta.app" CACHE STRING
    "Domain whose https addresses (and subdomains) a tenant's API address may use")
set(DOVRENTA_KNOWN_SERVICE_HOSTS "dovrenta.app;www.dovrenta.app;api.dovrenta.app;app.dovrenta.in" CACHE STRING
    "The service's known hosts (main domain, web front, API server, legacy host); http addresses on them are upgraded to https")
set(DOVRENTA_SUPPORT_ADDRESS "support@dovrenta.app" CACHE STRING
    "Support address named in the message shown when the legacy data import fails")
set(DOVRENTA_DEV_OTP_CODE "" CACHE STRING
    "One-time code that a development service accepts, named on the code screen (empty: not named)")
option(DOVRENTA_SANDBOX_TRUST
    "A build for the local sandbox service: trusts the authorities of the PEM file named by DOVRENTA_EXTRA_CA_FILE"
    OFF)
if(DOVRENTA_SANDBOX_TRUST)
    set(SANDBOX_TRUST_LITERAL "true")
else()
    set(SANDBOX_TRUST_LITERAL "false")
endif()

# The header keeps each value as a raw string literal, so quotes and
# backslashes in a value cannot break it.
function(_dovrenta_literal out value)
    set(${out} "R\"dovrenta(${value})dovrenta\"" PARENT_SCOPE)
endfunction()

set(_dovrenta_build_option_names
    API_BASE_URL REVERB_HOST REVERB_PORT REVERB_SCHEME REVERB_APP_KEY TABLE_LAUNCHER_BASE_URL
    FIREBASE_API_KEY FIREBASE_APP_ID FIREBASE_MESSAGING_SENDER_ID FIREBASE_PROJECT_ID
    FIREBASE_STORAGE_BUCKET FIREBASE_DEFAULT_API_KEY FIREBASE_DEFAULT_APP_ID FIREBASE_DEFAULT_MESSAGING_SENDER_ID
    DOVRENTA_SERVICE_DOMAIN DOVRENTA_SUPPORT_ADDRESS DOVRENTA_DEV_OTP_CODE
    MAP_TILE_URL_TEMPLATE MAP_ATTRIBUTION_URL PLACE_SEARCH_BASE_URL DIRECTIONS_BASE_URL WEB_MAP_BASE_URL APP_IDENTIFIER)
foreach(name IN LISTS _dovrenta_build_option_names)
    _dovrenta_literal(LITERAL_${name} "${${name}}")
endforeach()

set(KNOWN_HOSTS_INITIALIZER "")
foreach(host IN LISTS DOVRENTA_KNOWN_SERVICE_HOSTS)
    _dovrenta_literal(_lit "${host}")
    string(APPEND KNOWN_HOSTS_INITIALIZER "${_lit}, ")
endforeach()

set(DOVRENTA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_options.h.in"
               "${DOVRENTA_GENERATED_DIR}/dovrenta/build_options.h" @ONLY)
