/*
 * Cafés and bakeries within walking distance of the lab,
 * plus the bicycle parking on the way.
 * TODO: exclude places that are closed on Fridays.
 */
[out:json][timeout:60][maxsize:536870912];

// The search area: the district, by its name and admin level
area["name"="Charlottenburg-Wilmersdorf"]["admin_level"="9"]->.district;
area(id:3600055764)->.berlin;

// The lab itself, found by its address
nwr["addr:street"="Kantstraße"]["addr:housenumber"="12"](area.district)->.lab;

(
  node["amenity"="cafe"](around.lab:800);
  way["amenity"="cafe"](around.lab:800);
  node["shop"="bakery"]["opening_hours"](around.lab:800);
  node["name"="Café \"Zur Waage\""](around.lab:800);
  nwr["amenity"~"^(cafe|ice_cream)$",i](around.lab:800);
)->.places;

// Exclude chains, keep places with a name
.places;
nwr._[name][!brand](if: t["wheelchair"] != "no" && count_tags() > 3)->.nice;

// Bicycle parking along the main street, with a bounding box
way["highway"="primary"]["name"="Kantstraße"](52.503,13.300,52.509,13.330);
node(w)->.streetnodes;
node["amenity"="bicycle_parking"](around.streetnodes:50)->.parking;

// Changes since the start of the year
nwr(area.district)(newer:"2026-01-01T00:00:00Z")["amenity"="cafe"]->.recent;

foreach.nice->.p(
  .p out center;
  way(bn.p);
  out tags;
);

if (count(nwr) > 20) {
  .nice out count;
} else {
  .nice out body;
}

(.nice; .parking;);
out body geom qt;
>;
out skel qt;

make stats cafes=nice.count(nodes) + nice.count(ways),
     parking=parking.count(nodes),
     share=number(parking.count(nodes)) / 2.5e1;
out;

convert row ::id=id(), name=t["name"], lat=lat(), lon=lon();
out;

rel["type"="route"]["route"="bicycle"](area.berlin);
(._; >>;);
out ids;

is_in(52.5058,13.3195)->.here;
area.here["boundary"="administrative"];
out tags;

timeline(node, 123456789);
for (t["name"]) {
  retro (u(t["created"])) {
    node(123456789);
    out meta;
  }
}

way(user:"Mira Okafor")(changed:"2025-12-01T00:00:00Z","2026-01-01T00:00:00Z");
out 'popup';
