// The map operations the viewer calls through runJavaScript: building the map, the marker
// collection, the route lines, the view and the tiles. Every function returns quickly and never
// fetches code; only the tiles come from the configured servers. Without tiles (offline) the map
// draws its lines and markers on a plain black ground with a scale bar.
'use strict';

var korvane = (function () {
  var map = null;
  var markers = [];          // {lat, lon, title, layer}
  var markersAuto = false;   // position changes reach the map only while this is on
  var lines = [];            // {points: [[lat, lon]], layer}
  var layers = {};
  var base = null;           // the tile layer chosen (the map type, then the layers control)
  var tilesOn = null;        // whether the tiles are shown
  var layersControl = null;
  var scale = null;

  var osmAttribution = '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors';
  var topoAttribution = 'Map data: ' + osmAttribution +
      ', <a href="http://viewfinderpanoramas.org">SRTM</a> | Map style: &copy; ' +
      '<a href="https://opentopomap.org">OpenTopoMap</a> (<a href="https://creativecommons.org/licenses/by-sa/3.0/">CC-BY-SA</a>)';

  function addMarkerLayer(m) {
    m.layer = L.marker([m.lat, m.lon], {title: m.title, keyboard: false}).addTo(map);
  }

  // opts: center [lat, lon], zoom, mapType ("terrain" or "osm"), controls (bool),
  // terrainUrl, streetUrl, markers (initial marker count), tiles (bool, shown unless false).
  function doMap(opts) {
    if (map) return true;
    map = L.map('map', {
      zoomControl: false, attributionControl: false, center: opts.center, zoom: opts.zoom,
      keyboard: false
    });
    layers.terrain = L.tileLayer(opts.terrainUrl, {attribution: topoAttribution, maxZoom: 17, subdomains: 'abc'});
    layers.osm = L.tileLayer(opts.streetUrl, {attribution: osmAttribution, maxZoom: 19, subdomains: 'abc'});
    base = opts.mapType === 'osm' ? layers.osm : layers.terrain;
    map.on('baselayerchange', function (e) { base = e.layer; });
    // The tile providers ask for their attribution on every map; the prefix is plain text so
    // that a click never navigates the small browser away.
    L.control.attribution({prefix: 'Leaflet', position: 'bottomright'}).addTo(map);
    if (opts.controls) {
      layersControl = L.control.layers({'Terrain': layers.terrain, 'OpenStreetMap': layers.osm}, null,
                                       {position: 'topleft', collapsed: true});
      L.control.zoom({position: 'bottomright'}).addTo(map);
    }
    scale = L.control.scale({position: 'bottomleft', imperial: false});
    setTiles(opts.tiles !== false);
    for (var i = 0; i < (opts.markers || 0); i++) {
      var m = {lat: 0, lon: 0, title: 'TMarker'};
      markers.push(m);
      addMarkerLayer(m);
    }
    return true;
  }

  // Tiles on: the chosen tile layer and the layers control. Tiles off: neither, a black ground
  // and a scale bar, so that the lines and markers still tell where and how far.
  function setTiles(on) {
    on = !!on;
    if (!map || on === tilesOn) return true;
    tilesOn = on;
    var ground = map.getContainer();
    if (on) {
      ground.classList.remove('korvane-plain');
      map.removeControl(scale);
      base.addTo(map);
      if (layersControl) layersControl.addTo(map);
    } else {
      ground.classList.add('korvane-plain');
      if (layersControl) map.removeControl(layersControl);
      map.removeLayer(layers.terrain);
      map.removeLayer(layers.osm);
      scale.addTo(map);
    }
    return true;
  }

  function setCenter(lat, lon) { if (map) map.panTo([lat, lon], {animate: false}); }
  function setZoom(z) { if (map) map.setZoom(z, {animate: false}); }
  function setView(lat, lon, z) { if (map) map.setView([lat, lon], z, {animate: false}); }

  function markersClear() {
    markers.forEach(function (m) { if (m.layer) map.removeLayer(m.layer); });
    markers = [];
  }
  function markersAdd(lat, lon, title) {
    var m = {lat: lat, lon: lon, title: title};
    markers.push(m);
    addMarkerLayer(m);
    return markers.length - 1;
  }
  function markersAutoUpdate(on) {
    markersAuto = !!on;
    if (markersAuto)
      markers.forEach(function (m) { m.layer.setLatLng([m.lat, m.lon]); });
  }
  function marker0Set(lat, lon) {
    if (!markers.length) return;
    markers[0].lat = lat;
    markers[0].lon = lon;
    if (markersAuto) markers[0].layer.setLatLng([lat, lon]);
  }
  // One marker move: marker 0's position and the map's centre.
  function follow(lat, lon, auto) {
    marker0Set(lat, lon);
    if (auto) markersAutoUpdate(true);
    setCenter(lat, lon);
  }

  function linesClear() {
    lines.forEach(function (l) { map.removeLayer(l.layer); });
    lines = [];
  }
  function linesAdd(color, weight) {
    var l = {points: [], layer: L.polyline([], {color: color, weight: weight, opacity: 1}).addTo(map)};
    lines.push(l);
    return lines.length - 1;
  }
  function lineAddPoints(index, points) {
    var l = lines[index];
    if (!l) return;
    for (var i = 0; i < points.length; i++) l.points.push(points[i]);
    l.layer.setLatLngs(l.points);
  }

  // What the viewer and its tests may ask of the page.
  function state() {
    var c = map ? map.getCenter() : {lat: 0, lng: 0};
    return {
      ready: !!map,
      lines: lines.length,
      points: lines.map(function (l) { return l.points.length; }),
      markers: markers.length,
      markerTitles: markers.map(function (m) { return m.title; }),
      marker0: markers.length ? [markers[0].lat, markers[0].lon] : null,
      marker0Shown: markers.length ? [markers[0].layer.getLatLng().lat, markers[0].layer.getLatLng().lng] : null,
      markersAuto: markersAuto,
      center: [c.lat, c.lng],
      zoom: map ? map.getZoom() : -1,
      // What is on the screen: tiles, the ground, the scale bar, the lines' and markers' drawings.
      tiles: !!tilesOn,
      tileLayers: map ? [layers.terrain, layers.osm].filter(function (t) { return map.hasLayer(t); }).length : 0,
      ground: map ? getComputedStyle(map.getContainer()).backgroundColor : '',
      scaleBar: document.querySelectorAll('.leaflet-control-scale-line').length,
      linesDrawn: lines.filter(function (l) {
        var path = l.layer.getElement && l.layer.getElement();
        return path && path.isConnected && (path.getAttribute('d') || '').length > 2;
      }).length,
      markersDrawn: markers.filter(function (m) {
        var icon = m.layer.getElement && m.layer.getElement();
        return icon && icon.isConnected;
      }).length,
      marker0Pixel: markers.length ? [map.latLngToContainerPoint(markers[0].layer.getLatLng()).x,
                                      map.latLngToContainerPoint(markers[0].layer.getLatLng()).y] : null,
      size: map ? [map.getSize().x, map.getSize().y] : null
    };
  }

  return {
    doMap: doMap, setTiles: setTiles, setCenter: setCenter, setZoom: setZoom, setView: setView,
    markersClear: markersClear, markersAdd: markersAdd, markersAutoUpdate: markersAutoUpdate,
    marker0Set: marker0Set, follow: follow,
    linesClear: linesClear, linesAdd: linesAdd, lineAddPoints: lineAddPoints, state: state
  };
})();
