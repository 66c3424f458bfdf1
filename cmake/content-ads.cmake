# The rewarded-ad service's settings are settings of the build: the service's identifier of this
# game and whether it runs in test mode. The sponsor cards' pictures are rasterised with the rest.
set(QUORREL_ADS_GAME_ID "3716024" CACHE STRING "The ad service's identifier of this game (a numeric string)")
option(QUORREL_ADS_TEST_MODE "Run the ad service in test mode" OFF)
if(NOT QUORREL_ADS_GAME_ID MATCHES "^[0-9]+$")
  message(FATAL_ERROR "QUORREL_ADS_GAME_ID must be a numeric string, got '${QUORREL_ADS_GAME_ID}'")
endif()
if(QUORREL_ADS_TEST_MODE)
  set(QUORREL_ADS_TEST_MODE_VALUE 1)
else()
  set(QUORREL_ADS_TEST_MODE_VALUE 0)
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/core/RewardedAds.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  QUORREL_ADS_GAME_ID="${QUORREL_ADS_GAME_ID}" QUORREL_ADS_TEST_MODE=${QUORREL_ADS_TEST_MODE_VALUE})
